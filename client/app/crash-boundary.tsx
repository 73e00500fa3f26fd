// Everything that can fail while rendering sits inside this boundary. A start that stays up for
// the settle delay is counted healthy; a render crash shows the crash surface instead of a blank
// window, from where the user can rebuild the view or set the stored board aside and start clean.
import { Component, Fragment, type ErrorInfo, type ReactNode } from 'react';
import { RESET_QUARANTINE_REASON, SETTLE_DELAY_MS } from '../store/snapshot.ts';
import { CRASH_TEXTS, RENDER_CRASHED, crashMessage, resetLabel } from './crash-surface.ts';
import './boot.css';

export interface CrashRecovery {
  /** Clears the load-attempt counter: this start is healthy. */
  clearLoadAttempts(): void;
  /** Files the live snapshot away under a dated key; never fails. */
  quarantineSnapshot(reason: string): Promise<unknown>;
  reload(): void;
}

interface CrashBoundaryProps {
  recovery: CrashRecovery;
  settleMs?: number;
  children?: ReactNode;
}

interface CrashBoundaryState {
  error: unknown;
  hasError: boolean;
  attempt: number;
  resetArmed: boolean;
  resetting: boolean;
}

export class CrashBoundary extends Component<CrashBoundaryProps, CrashBoundaryState> {
  override state: CrashBoundaryState = { error: null, hasError: false, attempt: 0, resetArmed: false, resetting: false };
  private settleTimer: ReturnType<typeof setTimeout> | null = null;

  static getDerivedStateFromError(error: unknown): Partial<CrashBoundaryState> {
    return { error, hasError: true };
  }

  override componentDidMount(): void {
    this.startSettleTimer();
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    this.cancelSettleTimer();
    console.error(RENDER_CRASHED, error, info.componentStack);
  }

  override componentWillUnmount(): void {
    this.cancelSettleTimer();
  }

  private startSettleTimer(): void {
    this.cancelSettleTimer();
    this.settleTimer = setTimeout(() => {
      this.settleTimer = null;
      this.props.recovery.clearLoadAttempts();
    }, this.props.settleMs ?? SETTLE_DELAY_MS);
  }

  private cancelSettleTimer(): void {
    if (this.settleTimer !== null) clearTimeout(this.settleTimer);
    this.settleTimer = null;
  }

  private readonly tryAgain = (): void => {
    this.setState((state) => ({ error: null, hasError: false, attempt: state.attempt + 1, resetArmed: false }));
    this.startSettleTimer();
  };

  private readonly reset = (): void => {
    if (this.state.resetting) return;
    if (!this.state.resetArmed) {
      this.setState({ resetArmed: true });
      return;
    }
    this.setState({ resetting: true });
    const { recovery } = this.props;
    // The quarantine clears the counter whatever happens; the page reloads either way.
    void recovery.quarantineSnapshot(RESET_QUARANTINE_REASON).finally(() => recovery.reload());
  };

  override render(): ReactNode {
    if (!this.state.hasError) return <Fragment key={this.state.attempt}>{this.props.children}</Fragment>;
    return (
      <CrashSurface
        message={crashMessage(this.state.error)}
        resetArmed={this.state.resetArmed}
        resetting={this.state.resetting}
        onTryAgain={this.tryAgain}
        onReset={this.reset}
      />
    );
  }
}

interface CrashSurfaceProps {
  message: string;
  resetArmed: boolean;
  resetting: boolean;
  onTryAgain(): void;
  onReset(): void;
}

export function CrashSurface(props: CrashSurfaceProps) {
  return (
    <div className="crash-surface">
      <section className="crash-surface__card" role="alert">
        <p className="crash-surface__eyebrow">{CRASH_TEXTS.eyebrow}</p>
        <h1 className="crash-surface__heading">{CRASH_TEXTS.heading}</h1>
        <p className="crash-surface__body">{CRASH_TEXTS.body}</p>
        <div className="crash-surface__box">
          <span className="crash-surface__box-label">{CRASH_TEXTS.boxLabel}</span>
          <pre className="crash-surface__message">{props.message}</pre>
        </div>
        <div className="crash-surface__actions">
          <button type="button" className="crash-surface__primary" onClick={props.onTryAgain}>
            {CRASH_TEXTS.tryAgain}
          </button>
          <button
            type="button"
            className="crash-surface__secondary"
            data-armed={props.resetArmed ? 'true' : 'false'}
            disabled={props.resetting}
            onClick={props.onReset}
          >
            {resetLabel(props)}
          </button>
        </div>
        <p className="crash-surface__footnote">{CRASH_TEXTS.footnote}</p>
      </section>
    </div>
  );
}
