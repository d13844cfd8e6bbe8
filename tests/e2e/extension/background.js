// The extension's side of the app's browser bridge: the native-messaging host relays the app's
// requests here, and the page's script answers them for the field it tagged.

const host = "at.qelto.zelvanvoice";
let port = null;

function answer(request, fields) {
  const reply = Object.assign({id: request.id}, fields);
  if (typeof request.token === "string") reply.token = request.token;
  port?.postMessage(reply);
}

// Asks the page of a tab; no answer (no page script, a closed tab) is null.
async function ask(tabId, frameId, message) {
  try {
    return await chrome.tabs.sendMessage(tabId, message, {frameId: frameId ?? 0});
  } catch (e) {
    return null;
  }
}

// The focused field of the page in front is tagged with the request's token.
async function tagQuery(request) {
  const tabs = await chrome.tabs.query({active: true});
  for (const tab of tabs) {
    const reply = await ask(tab.id, 0, {op: "tag", token: request.token});
    if (reply?.result === "ok") return answer(request, Object.assign(reply, {tabId: tab.id, frameId: 0}));
  }
  answer(request, {result: "none", reason: "no_candidate"});
}

async function onAppMessage(message) {
  if (message.type === "hello") {
    port.postMessage({event: "hello", protocol: 1, extensionVersion: "1.0-test"});
    return;
  }
  switch (message.type) {
    case "clear_all":
      for (const tab of await chrome.tabs.query({})) await ask(tab.id, 0, {op: "clear"});
      return answer(message, {result: "ok"});
    case "tag_query":
      return tagQuery(message);
    case "context":
    case "write":
    case "release":
    case "focus":
    case "next": {
      if (typeof message.tabId !== "number") return answer(message, {result: "invalid", reason: "route"});
      const reply = await ask(message.tabId, message.frameId, Object.assign({}, message, {op: message.type}));
      return answer(message, reply ?? {result: "invalid", reason: "tab_closed"});
    }
    case "probe":
      return answer(message, {result: "ok"});
  }
}

// The host is started anew whenever the port is gone (the app's first start writes its manifest).
function connect() {
  port = chrome.runtime.connectNative(host);
  port.onMessage.addListener((message) => { onAppMessage(message); });
  port.onDisconnect.addListener(() => {
    port = null;
    setTimeout(connect, 500);
  });
}

// A lost anchor is reported on the page's behalf.
chrome.runtime.onMessage.addListener((message) => {
  if (message.event === "anchor_lost") port?.postMessage(message);
});

connect();
