// Watches the conversation's motion from inside the page for the Chromium and real-window suites.
// Nothing here counts display frames or reads a clock: every change of the page is seen through a
// mutation observer, in the task that made it, and geometry in the middle of a move is read by
// seeking the move's own Web Animations and putting them back before the task ends, so nothing is
// drawn at the seeked times and a loaded machine changes nothing that is measured.
//
// The two watchers are sent into the page as they stand (Playwright's evaluate, WebDriver's
// execute), so they use nothing from outside their own bodies.

export interface Box {
  top: number;
  left: number;
  bottom: number;
}

export interface Timing {
  duration: number;
  easing: string;
}

export interface SwitchPoint {
  /** The eased progress of the outgoing move at this point. */
  progress: number;
  ghost: Box;
  live: Box;
}

export interface SwitchWatch {
  /** Taken when the copy of the old conversation is in and the live frame shows the new one. */
  seen: {
    ghostName: string | null;
    liveName: string | null;
    /** The transform animations of the copy and of the live frame. */
    ghost: Timing[];
    live: Timing[];
    /** Both moves seeked together through their duration. */
    points: SwitchPoint[];
  } | null;
  /** The scene owner at every change of the page from `seen` until the copy is gone. */
  owners: string[];
  error: string | null;
}

/** Starts watching the next paged switch; read the result from `window.__switchWatch`. */
export function watchPagedSwitch(): void {
  const watch: SwitchWatch = { seen: null, owners: [], error: null };
  (window as unknown as { __switchWatch: SwitchWatch }).__switchWatch = watch;
  const box = (element: Element) => {
    const r = element.getBoundingClientRect();
    return { top: r.top, left: r.left, bottom: r.bottom };
  };
  const moves = (element: Element) =>
    element.getAnimations().filter((a) => a.effect instanceof KeyframeEffect && a.effect.getKeyframes().some((k) => 'transform' in k));
  const timing = (a: Animation) => {
    const t = a.effect!.getComputedTiming();
    return { duration: Number(t.duration), easing: String(t.easing) };
  };
  const observer = new MutationObserver(() => {
    try {
      const ghost = document.querySelector<HTMLElement>('[data-paged-switch-ghost]');
      const fade = document.querySelector<HTMLElement>('.main-window__frame-fade:not([data-paged-switch-ghost])');
      const owner = fade?.querySelector<HTMLElement>('[data-conversation-scene-owner]')?.dataset.conversationSceneOwner ?? '';
      if (watch.seen) {
        if (!ghost) return observer.disconnect();
        watch.owners.push(owner);
        return;
      }
      const ghostFrame = ghost?.querySelector('.conversation-frame');
      const liveFrame = fade?.querySelector('.conversation-frame');
      if (!ghost || !fade || !ghostFrame || !liveFrame) return;
      const name = (frame: Element) => frame.querySelector('.title-row__name')?.textContent ?? null;
      // The window draws the new conversation in a task of its own; the switch is read once it has.
      if (name(liveFrame) === name(ghostFrame)) return;
      const outgoing = moves(ghost);
      const incoming = moves(fade);
      const pair = [outgoing[0], incoming[0]].filter((a): a is Animation => a !== undefined);
      const saved = pair.map((a) => a.currentTime);
      const points: SwitchPoint[] = [];
      if (outgoing[0]) {
        const duration = timing(outgoing[0]).duration;
        for (let i = 0; i <= 8; i += 1) {
          for (const a of pair) a.currentTime = (duration * i) / 8;
          points.push({ progress: Number(outgoing[0].effect!.getComputedTiming().progress ?? 1), ghost: box(ghostFrame), live: box(liveFrame) });
        }
      }
      pair.forEach((a, i) => (a.currentTime = saved[i]!));
      watch.seen = { ghostName: name(ghostFrame), liveName: name(liveFrame), ghost: outgoing.map(timing), live: incoming.map(timing), points };
      watch.owners.push(owner);
    } catch (error) {
      watch.error = String(error);
      observer.disconnect();
    }
  });
  observer.observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
}

export interface FlightState {
  copy: boolean;
  /** The real card of the message: null while it takes no room. */
  card: Box | null;
  /** Assistant cards that take room in the lane. */
  replies: number;
  owner: string;
  phase: string;
}

export interface FlightWatch {
  /** The copy as first drawn, before its flight is launched. */
  placed: Box | null;
  /** Taken when the copy's flight is launched. */
  launch: {
    /** The index in `states` of the page's state then. */
    at: number;
    copy: Timing;
    /** The thread's own moves, making room for the message. */
    lane: Timing[];
    /** The copy's card along its whole flight, seeked every few milliseconds, end included. */
    path: (Box & { t: number })[];
  } | null;
  /** Taken in the task in which the copy goes and the real card takes its place. */
  landing: {
    at: number;
    /** Where the copy's flight stood at that moment. */
    copyTime: number;
    /** The real card as drawn then, and where it rests once the thread's own moves are over. */
    card: Box | null;
    rest: Box | null;
    /** Replies requested so far. */
    requested: number;
  } | null;
  /** The state at every change of the page. */
  states: FlightState[];
  error: string | null;
}

/** Starts watching the next flight of the message whose text is `text`; see `window.__flightWatch`. */
export function watchSendFlight(text: string): void {
  const watch: FlightWatch = { placed: null, launch: null, landing: null, states: [], error: null };
  const w = window as unknown as { __flightWatch: FlightWatch; __flightRequests: number };
  w.__flightWatch = watch;
  w.__flightRequests = 0;
  const fetched = window.fetch.bind(window);
  window.fetch = (input, init) => {
    if (String(input instanceof Request ? input.url : input).includes('/api/chat')) w.__flightRequests += 1;
    return fetched(input, init);
  };
  const box = (element: Element | null | undefined) => {
    if (!element) return null;
    const r = element.getBoundingClientRect();
    return { top: r.top, left: r.left, bottom: r.bottom };
  };
  const timing = (a: Animation) => {
    const t = a.effect!.getComputedTiming();
    return { duration: Number(t.duration), easing: String(t.easing) };
  };
  /** Reads `read()` with `animations` seeked to `time(a)`, and puts them back. */
  const seeked = <T>(animations: Animation[], time: (a: Animation) => number, read: () => T): T => {
    const saved = animations.map((a) => a.currentTime);
    for (const a of animations) a.currentTime = time(a);
    const value = read();
    animations.forEach((a, i) => (a.currentTime = saved[i]!));
    return value;
  };
  let copy: { group: HTMLElement; animation: Animation } | null = null;
  const observer = new MutationObserver(() => {
    try {
      const scope = document.querySelector<HTMLElement>('.main-window__frame-fade:not([data-paged-switch-ghost])') ?? document;
      const surface = scope.querySelector<HTMLElement>('.conversation-surface');
      const lane = scope.querySelector<HTMLElement>('.thread__lane');
      const group = scope.querySelector<HTMLElement>('.send-flight__card');
      const row = [...scope.querySelectorAll<HTMLElement>('.thread__lane > [data-thread-item][data-side="you"]')].find((r) => r.textContent?.includes(text));
      const card = row && !row.hidden ? row.querySelector('.turn-card') : null;
      const state: FlightState = {
        copy: group !== null,
        card: box(card),
        replies: [...scope.querySelectorAll<HTMLElement>('.thread__lane > [data-thread-item][data-side="assistant"]')].filter((r) => !r.hidden).length,
        owner: surface?.dataset.conversationSceneOwner ?? '',
        phase: surface?.dataset.conversationScenePhase ?? '',
      };
      watch.states.push(state);
      const at = watch.states.length - 1;
      if (group && !copy) {
        const animation = group.getAnimations()[0];
        if (!animation) {
          watch.placed ??= box(group.querySelector('.turn-card'));
          return;
        }
        copy = { group, animation };
        const own = timing(animation);
        const path: (Box & { t: number })[] = [];
        for (let t = 0; ; t = Math.min(own.duration, t + 4)) {
          path.push({ t, ...seeked([animation], () => t, () => box(group.querySelector('.turn-card'))!) });
          if (t >= own.duration) break;
        }
        const laneMoves = lane ? lane.getAnimations().map(timing) : [];
        watch.launch = { at, copy: own, lane: laneMoves, path };
      } else if (copy && !group && !watch.landing) {
        // The thread's moves still to run (a glide over what changed during the flight) are seeked
        // to their end to find where the card rests.
        const rest = lane ? seeked(lane.getAnimations(), (a) => Number(a.effect!.getComputedTiming().endTime), () => box(card)) : box(card);
        watch.landing = { at, copyTime: Number(copy.animation.currentTime ?? NaN), card: box(card), rest, requested: w.__flightRequests };
      }
    } catch (error) {
      watch.error = String(error);
      observer.disconnect();
    }
  });
  observer.observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
}

/** Where the copy's card stood at `t` along its flight, between the two nearest seeked points. */
export function copyAt(path: readonly (Box & { t: number })[], t: number): Box {
  const next = path.findIndex((point) => point.t >= t);
  if (next <= 0) return next === 0 ? path[0]! : path.at(-1)!;
  const a = path[next - 1]!;
  const b = path[next]!;
  const f = (t - a.t) / (b.t - a.t);
  const mix = (x: number, y: number) => x + (y - x) * f;
  return { top: mix(a.top, b.top), left: mix(a.left, b.left), bottom: mix(a.bottom, b.bottom) };
}
