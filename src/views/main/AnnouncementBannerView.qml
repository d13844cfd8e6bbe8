import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The server's banner as one notice: the title in medium weight and the body, a link button
// when the banner carries a safe link, and a dismiss control unless it may not be dismissed.
ZVNotice {
    id: banner

    required property AnnouncementBannerModel model

    visible: banner.model.shown
    tone: banner.model.warning ? ZVNotice.Warning : ZVNotice.Info
    markdown: banner.model.markdown
    actionLabel: banner.model.actionLabel
    hasAction: banner.model.hasAction
    dismissible: banner.model.dismissible
    onActionClicked: banner.model.openLink()
    onDismissClicked: banner.model.dismiss()
}
