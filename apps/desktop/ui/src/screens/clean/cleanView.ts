import { formatBytes, toPersianDigits } from "../../shared/format";
import type { CleanReport, CleanStatus, TargetReport } from "../../shared/types";
import * as t from "./texts";

export function cleanStateLabel(state: string): string {
  switch (state) {
    case "cleaned":
      return t.stateLabels.cleaned;
    case "restored":
      return t.stateLabels.restored;
    case "failed":
      return t.stateLabels.failed;
    default:
      return t.stateLabels.other;
  }
}

export function showsLastClean(status: CleanStatus | null): boolean {
  return status?.last != null && status.last.state !== "idle";
}

export function showsEmptyNote(status: CleanStatus | null): boolean {
  return status !== null && !showsLastClean(status) && status.groups.length === 0 && !status.pending;
}

export function showsFailedDetail(status: CleanStatus | null): boolean {
  const last = status?.last;
  return last != null && last.state === "failed" && last.reason != null && last.reason !== "";
}

export function diskTotalLine(report: CleanReport): string {
  return report.dry_run
    ? t.scanTotal(formatBytes(report.bytes), toPersianDigits(report.files))
    : t.cleanTotal(formatBytes(report.removed_bytes), toPersianDigits(report.removed_files));
}

export function targetSize(target: TargetReport, dryRun: boolean): string {
  if (target.missing) return t.targetMissing;
  return formatBytes(dryRun ? target.bytes : target.removed_bytes);
}

export function cleanButtonText(report: CleanReport): string {
  return report.files === 0 ? t.nothingToClean : t.cleanSize(formatBytes(report.bytes));
}
