import { useCallback, useEffect, useRef, useState } from "react";
import * as commands from "../shared/commands";
import type { DashboardStatus, RgbStatus } from "../shared/types";
import { insideDesktopShell, onTokenRefused, tokenRefused } from "../shared/transport";
import { runBootReads } from "./bootSequence";
import { installDragRegion } from "./dragRegion";
import { EngineErrorScreen } from "./EngineErrorScreen";
import { renderScreen } from "./screens";
import { Sidebar } from "./Sidebar";
import { SplashScreen } from "./SplashScreen";
import { TitleBar } from "./TitleBar";
import { TokenErrorScreen } from "./TokenErrorScreen";
import type { View } from "./views";

export const refreshIntervalMs = 60_000;
export const splashMinimumMs = 750;
const readyFallbackMs = 250;

// Both belong to the page load, not to one mounting of the shell: a shell
// whose start-up runs twice still sends one ui_ready and one first listing.
let readySent = false;
let firstListingStarted = false;

const sleep = (ms: number) => new Promise<void>((resolve) => window.setTimeout(resolve, ms));
const ignore = () => {};

export function AppShell() {
  const [status, setStatus] = useState<DashboardStatus | null>(null);
  const [bootFailed, setBootFailed] = useState(false);
  const [bootError, setBootError] = useState<string | null>(null);
  const [startup, setStartup] = useState(false);
  const [view, setView] = useState<View>("boost");
  const [lighting, setLighting] = useState<RgbStatus | null>(null);
  const [appVersion, setAppVersion] = useState("");
  const [splashMinElapsed, setSplashMinElapsed] = useState(false);
  // The program refused this page's token: whatever the page showed no longer
  // says what the machine holds.
  const [refused, setRefused] = useState(tokenRefused);
  const alive = useRef(true);

  const acceptStatus = useCallback((next: DashboardStatus) => {
    if (!alive.current) return;
    setStatus(next);
    setBootFailed(false);
  }, []);

  const readStartup = useCallback(() => {
    commands
      .autostartGet()
      .then((on) => {
        if (alive.current && typeof on === "boolean") setStartup(on);
      })
      .catch(ignore);
  }, []);

  // `running` belongs to one start of the shell, so a boot of a start that was
  // undone (React may start a shell twice) stops even after the next start.
  const boot = useCallback(async (running: () => boolean) => {
    const outcome = await runBootReads({
      readStatus: commands.dashboardStatus,
      note: (message) => void commands.bootNote(message).catch(ignore),
      sleep,
      alive: () => running() && !tokenRefused(),
    });
    if (!running()) return;
    if (outcome.status) {
      acceptStatus(outcome.status);
    } else {
      setBootError(outcome.error);
      setBootFailed(true);
    }
    readStartup();
  }, [acceptStatus, readStartup]);

  const refresh = useCallback(() => {
    commands.dashboardStatus().then(acceptStatus).catch(ignore);
    readStartup();
  }, [acceptStatus, readStartup]);

  const changeStartup = useCallback((on: boolean) => {
    commands
      .autostartSet(on)
      .then((now) => {
        if (alive.current && typeof now === "boolean") setStartup(now);
      })
      .catch(ignore);
  }, []);

  useEffect(() => onTokenRefused(() => setRefused(true)), []);

  useEffect(() => {
    alive.current = true;
    let started = true;
    void boot(() => started && alive.current);
    const interval = window.setInterval(refresh, refreshIntervalMs);
    window.addEventListener("focus", refresh);
    const splashTimer = window.setTimeout(() => setSplashMinElapsed(true), splashMinimumMs);
    const sendReady = () => {
      if (readySent) return;
      readySent = true;
      commands.uiReady().catch(ignore);
    };
    const frame = window.requestAnimationFrame(sendReady);
    // The window is created hidden and shown on ui_ready, but the browser draws
    // no frames for a hidden window; the timer sends it there instead of
    // leaving the window to the back end's 15-second watchdog.
    const readyFallback = window.setTimeout(sendReady, readyFallbackMs);
    const removeDragRegion = insideDesktopShell() ? installDragRegion() : ignore;
    return () => {
      started = false;
      alive.current = false;
      window.clearInterval(interval);
      window.removeEventListener("focus", refresh);
      window.clearTimeout(splashTimer);
      window.cancelAnimationFrame(frame);
      window.clearTimeout(readyFallback);
      removeDragRegion();
    };
  }, [boot, refresh]);

  const hasStatus = status !== null;
  useEffect(() => {
    if (!hasStatus || firstListingStarted) return;
    firstListingStarted = true;
    commands
      .rgbStatus(false)
      .then((answer) => {
        if (alive.current) setLighting(answer);
      })
      .catch(ignore);
    commands
      .appVersion()
      .then((version) => {
        if (alive.current && typeof version === "string") setAppVersion(version);
      })
      .catch(ignore);
  }, [hasStatus]);

  const showSplash = !refused && ((status === null && !bootFailed) || !splashMinElapsed);
  const hasLighting = Array.isArray(lighting?.devices) && lighting.devices.length > 0;

  let body = null;
  if (refused) {
    body = <TokenErrorScreen />;
  } else if (status) {
    body = (
      <div className="flex h-full flex-col">
        <TitleBar />
        <div className="flex min-h-0 flex-1">
          <Sidebar
            view={view}
            onView={setView}
            elevated={status.elevated === true}
            appVersion={appVersion}
            hasLighting={hasLighting}
          />
          <main className="tx-scroll min-w-0 flex-1 overflow-y-auto" data-view={view}>
            {renderScreen(view, {
              status,
              onStatus: acceptStatus,
              startup,
              onStartupChange: changeStartup,
              onBack: () => setView("boost"),
            })}
          </main>
        </div>
      </div>
    );
  } else if (bootFailed) {
    body = <EngineErrorScreen onRetry={() => void boot(() => alive.current)} detail={bootError} />;
  }

  return (
    <>
      {body}
      {showSplash && <SplashScreen />}
    </>
  );
}
