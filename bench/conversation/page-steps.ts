// Page scripts the conversation benchmarks share: what a user does (type and send, open a
// conversation from the sidebar) done through the page's own controls, as async function bodies.

/** Types `args.text` into the composer as an input event would, then presses "Send message". */
export const SEND_BODY = `
  const field = document.querySelector('textarea[aria-label="Say something…"]');
  for (let i = 0; i < 400 && (!field || field.disabled); i += 1) await new Promise((r) => setTimeout(r, 25));
  if (!field || field.disabled) throw new Error('the composer did not open for typing');
  const setValue = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set;
  setValue.call(field, args.text);
  field.dispatchEvent(new Event('input', { bubbles: true }));
  const button = () => document.querySelector('button[aria-label="Send message"]');
  for (let i = 0; i < 200 && (!button() || button().disabled); i += 1) await new Promise((r) => setTimeout(r, 10));
  if (!button() || button().disabled) throw new Error('the send button did not become enabled');
  if (window.__bench) window.__bench.mark('sent');
  button().click();
  return true;`;

/** The running assistant card's item id, once there is one. */
export const RUNNING_REPLY_BODY = `
  const card = document.querySelector('.turn-row[data-side="assistant"] article[data-running="true"]');
  return card ? card.closest('[data-thread-item]').dataset.threadItem : null;`;

/** The reply card's state: whether it still runs, and how much text it shows. */
export const REPLY_STATE_BODY = `
  const row = document.querySelector('[data-thread-item="' + CSS.escape(args.id) + '"]');
  const card = row && row.querySelector('article');
  return card ? { running: card.dataset.running === 'true', text: (card.querySelector('.markdown-surface') || card).textContent.length } : null;`;

/**
 * Presses the sidebar card of conversation `args.id` and times it to the first painted frame in
 * which the thread shows a card of that conversation (one of the item ids `args.ids`) with its
 * text, then on to the moment the thread has settled: its drawn cards unchanged for 150 ms (a
 * long thread draws only the cards near the view).
 */
export const OPEN_CONVERSATION_BODY = `
  const button = document.querySelector('button.conversation-card[data-conversation-id="' + CSS.escape(args.id) + '"]');
  if (!button) throw new Error('no sidebar card for ' + args.id);
  const ids = new Set(args.ids);
  const shows = () =>
    [...document.querySelectorAll('.thread [data-thread-item]')].some((card) => ids.has(card.dataset.threadItem) && card.textContent.length > 0);
  const from = performance.now();
  const timed = window.__bench.paintedWhen(shows, from);
  button.click();
  const result = await timed;
  const drawn = () => [...document.querySelectorAll('.thread [data-thread-item]')].map((card) => card.dataset.threadItem).join(' ');
  const first = document.querySelectorAll('.thread [data-thread-item]').length;
  let last = drawn();
  let changedAt = performance.now();
  for (let i = 0; i < 3000 && performance.now() - changedAt < 150; i += 1) {
    await new Promise((r) => setTimeout(r, 10));
    const now = drawn();
    if (now !== last) {
      last = now;
      changedAt = performance.now();
    }
  }
  return { ...result, at: from, cards: first, settled: changedAt - from, settledCards: last === '' ? 0 : last.split(' ').length };`;

/** Whether the active conversation is `args.id` (its card in the sidebar is the current one). */
export const ACTIVE_IS_BODY = `
  const button = document.querySelector('button.conversation-card[data-conversation-id="' + CSS.escape(args.id) + '"]');
  return button !== null && button.getAttribute('aria-current') === 'true';`;
