import { errorText } from "../shared/transport";
import type { DashboardStatus } from "../shared/types";

// Waits before each status read: five reads, the last about 6.15 s after the first.
export const bootWaits: readonly number[] = [0, 350, 800, 1600, 3400];

export interface BootSteps {
  readStatus: () => Promise<DashboardStatus>;
  note: (message: string) => void;
  sleep: (ms: number) => Promise<void>;
  // Checked before each read: a shell that went away stops reading and notes nothing.
  alive?: () => boolean;
}

export interface BootOutcome {
  status: DashboardStatus | null;
  attempts: number;
  // The last read's error as the back end sent it (it names a state file that
  // cannot be read); null once a read answered.
  error: string | null;
}

export function bootNoteMessage(ok: boolean, attempts: number): string {
  return `boot ${ok ? "ok" : "failed"} after ${attempts} read(s)`;
}

export async function runBootReads(steps: BootSteps): Promise<BootOutcome> {
  let attempts = 0;
  let status: DashboardStatus | null = null;
  let error: string | null = null;
  for (const wait of bootWaits) {
    if (wait > 0) await steps.sleep(wait);
    if (steps.alive && !steps.alive()) return { status: null, attempts, error };
    attempts += 1;
    try {
      status = await steps.readStatus();
      error = null;
      break;
    } catch (e) {
      // The back end may still be starting; the next read follows the schedule.
      error = errorText(e);
    }
  }
  steps.note(bootNoteMessage(status !== null, attempts));
  return { status, attempts, error };
}
