/*
 * Gives the page a promise-based way to call the host and sends certain link clicks to it. A call
 * starts in the page's world at window.__HALVERA__.invoke(), crosses to the host's world as a
 * "halvera:call" event, goes through the native message handler and returns as "halvera:answer",
 * which settles the promise. The worlds have separate globals but share the document, which is why
 * its events can carry the traffic. Event names and JSON fields must therefore match in the relay
 * and page scripts.
 */
#include "halvera/gtk/page_scripts.hpp"

#include <string>

#include "halvera/private_origin.hpp"
#include "halvera/gtk/ref_ptr.hpp"

namespace halvera::gtk {
namespace {

// Calls and answers cross between the worlds as JSON text in the event detail: a string means
// the same thing in both worlds, an object would not.
constexpr std::string_view relay_source = R"js((() => {
  'use strict';
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.halvera;
  if (!handler) return;
  const answer = (id, ok, value) => {
    document.dispatchEvent(new CustomEvent('halvera:answer', { detail: JSON.stringify({ id, ok, value }) }));
  };
  document.addEventListener('halvera:call', (event) => {
    let call;
    try {
      call = JSON.parse(String(event.detail));
    } catch (_) {
      return;
    }
    if (!call || typeof call.id !== 'number' || typeof call.command !== 'string') return;
    const message = JSON.stringify({ command: call.command, args: call.args === undefined ? {} : call.args });
    handler.postMessage(message).then(
      (value) => answer(call.id, true, String(value)),
      (failure) => answer(call.id, false, failure && failure.message !== undefined ? String(failure.message) : String(failure)),
    );
  });
})();)js";

// Matches answers to calls by a number counted up from 1; an answer with an unknown or already
// settled number is ignored. A successful value is JSON text inside JSON and so is parsed twice:
// {"id":1,"ok":true,"value":"[2]"} first yields the string "[2]", then resolves call 1 with the
// array [2]. A failure value stays a plain string and rejects the promise.
constexpr std::string_view page_source = R"js((() => {
  'use strict';
  if (window.__HALVERA__) return;
  const pending = new Map();
  let next = 1;
  document.addEventListener('halvera:answer', (event) => {
    let answer;
    try {
      answer = JSON.parse(String(event.detail));
    } catch (_) {
      return;
    }
    const call = answer && pending.get(answer.id);
    if (!call) return;
    pending.delete(answer.id);
    if (!answer.ok) {
      call.reject(String(answer.value));
      return;
    }
    try {
      call.resolve(JSON.parse(answer.value));
    } catch (_) {
      call.reject('the host answered something that is not JSON');
    }
  });
  const invoke = (command, args) =>
    new Promise((resolve, reject) => {
      const id = next++;
      pending.set(id, { resolve, reject });
      document.dispatchEvent(new CustomEvent('halvera:call', {
        detail: JSON.stringify({ id, command: String(command), args: args === undefined ? {} : args }),
      }));
    });
  Object.defineProperty(window, '__HALVERA__', { value: Object.freeze({ invoke }), enumerable: false });
})();)js";

// Takes over clicks on "_blank" links to web, mail and telephone addresses; the same link without
// that target navigates normally. The walk upwards finds the link when the click lands on an
// element inside it, and the namespace test leaves out SVG links, whose href is an object.
// Installing after the document has loaded lets document listeners added earlier run first, so a
// click they cancelled is left alone.
constexpr std::string_view link_source = R"js((() => {
  'use strict';
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.halvera;
  if (!handler) return;
  const external = /^(https?:\/\/|mailto:|tel:)/;
  const onClick = (event) => {
    if (event.defaultPrevented) return;
    let node = event.target;
    while (node && !(node.nodeType === 1 && node.localName === 'a' && node.namespaceURI === 'http://www.w3.org/1999/xhtml')) {
      node = node.parentNode;
    }
    if (!node) return;
    const address = node.href;
    if (!address || !external.test(address) || node.target !== '_blank') return;
    event.preventDefault();
    handler.postMessage(JSON.stringify({ command: 'facility:open-externally', args: { url: address } })).catch(() => {});
  };
  const install = () => document.addEventListener('click', onClick);
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', install, { once: true });
  } else {
    install();
  }
})();)js";

} // namespace

page_script bridge_relay_script() noexcept { return {relay_source, script_world::host}; }
// This one has to run in the page's world: a property set on the host world's window would not be
// visible to the page.
page_script bridge_page_script() noexcept { return {page_source, script_world::page}; }
page_script link_interceptor_script() noexcept { return {link_source, script_world::host}; }

// User scripts run as a document starts, so they must be added before the page is loaded. Only the
// top frame gets them; a nested frame has no bridge.
void install_page_scripts(WebKitUserContentManager* manager, std::span<const page_script> scripts) {
    const std::string pattern = std::string(private_origin::start_address) + "*";
    // The list holds a pointer into the pattern string and ends at nullptr, so the string must
    // outlive the loop.
    const char* allow_list[] = {pattern.c_str(), nullptr};
    for (const page_script& script : scripts) {
        // A string_view does not promise a closing NUL, which the C call needs. WebKit copies the
        // text, so this copy may end with the iteration.
        const std::string source(script.source);
        const ref_ptr<WebKitUserScript> user_script =
            adopt(script.world == script_world::host
                      ? webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, host_world_name,
                                                         allow_list, nullptr)
                      : webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr));
        webkit_user_content_manager_add_script(manager, user_script.get());
    }
}

} // namespace halvera::gtk
