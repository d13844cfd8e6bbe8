#pragma once
// Reads the text selected in the front application, for the assistant and the quick dictionary:
// the accessibility interface first, the text-marker selection of a web editor next, and last a
// synthesised Ctrl+C whose pasteboard change is awaited and then undone. Main thread only.

#include "fields/FieldTextAccessor.h"
#include "foundation/Cancellable.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class Pasteboard;
class PasteboardSync;

class SelectionCapture {
public:
    struct AXSelection {
        enum class Kind { text, emptySelection, unavailable };
        Kind kind = Kind::unavailable;
        QString text;                     // trimmed, for text
        std::optional<AXElement> element; // the focused element, for emptySelection
        bool operator==(const AXSelection&) const = default;
    };
    // What is known without copying: a text or nothing for sure, or that only a copy can tell.
    struct Answer {
        std::optional<QString> text;
        bool needsCopy = false;
    };
    using Done = std::function<void(std::optional<QString>)>;

    static constexpr int kCopyPolls = 60;
    static constexpr std::chrono::milliseconds kCopyPoll{5};
    // A copy that arrives after the polls is still undone within this time.
    static constexpr std::chrono::milliseconds kLateCopyWatch{2000};

    SelectionCapture(FieldTextAccessor& fields, std::shared_ptr<Pasteboard> pasteboard,
                     std::shared_ptr<PasteboardSync> sync);
    ~SelectionCapture();

    // The selected text, trimmed and not empty, or nothing; may copy, so it answers later.
    void selectedText(Done done);
    // The same without the copy fallback.
    Answer selectedTextWithoutCopy();
    AXSelection readAXSelection();
    bool elementHasText(const AXElement& element);
    void copySelection(Done done);

private:
    void poll(std::shared_ptr<struct CopyRun> run);

    FieldTextAccessor& fields_;
    std::shared_ptr<Pasteboard> pasteboard_;
    std::shared_ptr<PasteboardSync> sync_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace zv
