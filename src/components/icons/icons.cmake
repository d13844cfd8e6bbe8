# Which picture each interface icon is: "zv-name:packaged-name" from the bootstrap-icons package,
# and the icons drawn in this folder.
set(ZV_BOOTSTRAP_ICONS_DIR /usr/share/bootstrap-icons/svg)
set(ZV_PACKAGED_ICONS
    zv-voice:soundwave zv-lines:text-left zv-book:book zv-swap:arrow-left-right zv-translate:translate
    zv-user:person zv-gear:gear zv-search:search zv-copy:files zv-trash:trash3 zv-more:three-dots zv-x:x-lg
    zv-globe:globe zv-learn:mortarboard zv-faders:sliders zv-window:window zv-mic:mic zv-shield:shield
    zv-lock:lock zv-chats:chat-left-text zv-help:question-circle zv-chevron-left:chevron-left
    zv-chevron-right:chevron-right zv-chevron-down:chevron-down zv-arrow-up-right:arrow-up-right
    zv-arrow-right:arrow-right zv-arrow-up:arrow-up zv-info:info-circle zv-check:check-lg
    zv-logout:box-arrow-right zv-login:box-arrow-in-right zv-plus:plus-lg zv-warn:exclamation-triangle
    zv-undo:arrow-counterclockwise zv-refresh:arrow-clockwise zv-document:file-earmark-text
    zv-briefcase:briefcase zv-code:code-slash zv-cursor-text:cursor-text zv-mail:envelope
    zv-export:box-arrow-up zv-bolt:lightning zv-pencil:pencil zv-play:play-fill zv-pause:pause-fill
    zv-stop:stop-fill zv-grid:grid zv-text-aa:fonts zv-bell-off:bell-slash zv-calendar:calendar3
    zv-clock:clock zv-return:arrow-return-left zv-credit-card:credit-card zv-history:clock-history
    zv-volume:volume-up zv-volume-off:volume-mute zv-wifi-off:wifi-off zv-x-square:x-square
    zv-menu-key:menu-app)
set(ZV_OWN_ICONS zv-scale zv-flask zv-stethoscope zv-rectangle-dashed)
