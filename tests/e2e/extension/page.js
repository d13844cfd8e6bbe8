// The page's side: tags the focused field with the app's token, tells the text around its caret,
// and writes into it, as the app's requests ask.

const documentId = crypto.randomUUID();
const tagged = new Map(); // token -> {element, range}: the field and, in an editable element, its caret

function kindOf(element) {
  if (element instanceof HTMLInputElement) return "input";
  if (element instanceof HTMLTextAreaElement) return "textarea";
  if (element?.isContentEditable) return "textarea";
  return null;
}

const isPlain = (element) => element instanceof HTMLInputElement || element instanceof HTMLTextAreaElement;
const textOf = (element) => (isPlain(element) ? element.value : element.textContent);

// The caret's range in an editable element: the page's selection while it lies inside the
// element, else the one remembered for it.
function editableRange(entry) {
  const selection = getSelection();
  if (selection.rangeCount > 0 && entry.element.contains(selection.getRangeAt(0).startContainer))
    entry.range = selection.getRangeAt(0).cloneRange();
  if (!entry.range) {
    entry.range = document.createRange();
    entry.range.selectNodeContents(entry.element);
    entry.range.collapse(false);
  }
  return entry.range;
}

// [start, end] of the selection in the field's text.
function selectionOf(entry) {
  const element = entry.element;
  if (isPlain(element)) return [element.selectionStart, element.selectionEnd];
  const range = editableRange(entry);
  const before = document.createRange();
  before.selectNodeContents(element);
  before.setEnd(range.startContainer, range.startOffset);
  const start = before.toString().length;
  return [start, start + range.toString().length];
}

function tag(token) {
  const element = document.activeElement;
  const kind = kindOf(element);
  if (!document.hasFocus() || !kind) return {result: "none", reason: "focus", fields: ["no_field"]};
  const entry = {element, range: null};
  tagged.set(token, entry);
  const [start, end] = selectionOf(entry);
  return {
    result: "ok", token, documentId, kind, singleLine: kind === "input",
    label: element.getAttribute("aria-label") ?? "",
    page: {url: location.href, title: document.title},
    valueLength: textOf(element).length,
    selection: {start, end},
  };
}

function fieldOf(request) {
  const entry = tagged.get(request.token);
  return entry && entry.element.isConnected && request.documentId === documentId ? entry : null;
}

function context(request) {
  const entry = fieldOf(request);
  if (!entry) return {result: "invalid", reason: "removed"};
  const text = textOf(entry.element);
  const [start, end] = selectionOf(entry);
  return {result: "ok", before: text.slice(Math.max(0, start - 200), start), after: text.slice(end, end + 200),
          selectionLength: end - start};
}

function write(request) {
  const entry = fieldOf(request);
  if (!entry) return {result: "invalid", reason: "removed"};
  const element = entry.element;
  const [start, end] = selectionOf(entry);
  const before = textOf(element).slice(0, start);
  if (!before.endsWith(request.expect?.before ?? "") || end - start !== request.expect?.selectionLength)
    return {result: "not_sent", reason: "context_changed"};
  const path = "setRangeText";
  if (isPlain(element)) {
    element.setRangeText(request.text, start, end, "end");
  } else {
    // The page may be in the background: the text goes in at the remembered caret, and the caret
    // after it; so does the page's own while it lies in the field (it would stay before the text).
    const range = editableRange(entry);
    const selection = getSelection();
    const pageCaret = selection.rangeCount > 0 && element.contains(selection.getRangeAt(0).startContainer);
    range.deleteContents();
    const text = document.createTextNode(request.text);
    range.insertNode(text);
    range.setStartAfter(text);
    range.collapse(true);
    if (pageCaret) {
      selection.removeAllRanges();
      selection.addRange(range.cloneRange());
    }
  }
  element.dispatchEvent(new InputEvent("input", {bubbles: true, inputType: "insertText", data: request.text}));
  const after = textOf(element).slice(0, selectionOf(entry)[0]);
  return {result: "accepted", before: after.slice(-64), selectionLength: 0, path};
}

// The page's fields in their order on the page.
const fieldsOfPage = () =>
  [...document.querySelectorAll("input, textarea, [contenteditable]")].filter((element) => kindOf(element));

// Moves the tag from the field of the request's token to the next (or the previous) field of the
// page, which gets the new token; the page's own focus stays where it is.
function next(request) {
  const entry = fieldOf(request);
  if (!entry) return {result: "invalid", reason: "removed"};
  const fields = fieldsOfPage();
  const to = fields[fields.indexOf(entry.element) + (request.previous ? -1 : 1)];
  if (!to) return {result: request.previous ? "at_first" : "at_last"};
  tagged.delete(request.token);
  tagged.set(request.newToken, {element: to, range: null});
  const kind = kindOf(to);
  return {result: "ok", newToken: request.newToken, documentId, kind, singleLine: kind === "input",
          label: to.getAttribute("aria-label") ?? ""};
}

chrome.runtime.onMessage.addListener((message, sender, reply) => {
  switch (message.op) {
    case "tag": reply(tag(message.token)); break;
    case "context": reply(context(message)); break;
    case "write": reply(write(message)); break;
    case "next": reply(next(message)); break;
    case "release": tagged.delete(message.token); reply({result: "ok"}); break;
    case "clear": tagged.clear(); reply({result: "ok"}); break;
    case "focus": {
      const entry = fieldOf(message);
      entry?.element.focus();
      reply(entry ? {result: "ok"} : {result: "invalid", reason: "removed"});
      break;
    }
    default: reply({result: "not_sent", reason: "rejected"});
  }
});

// Leaving the page loses its anchors.
addEventListener("pagehide", () => {
  for (const token of tagged.keys())
    chrome.runtime.sendMessage({event: "anchor_lost", token, reason: "pagehide"}).catch(() => {});
});
