import { postCommand } from "./transport";

// The one way the page reaches the back end. No retry, time-out, cache or log:
// each screen decides what a failure means.
export function callCommand<T = unknown>(name: string, args: object = {}): Promise<T> {
  return postCommand(name, args) as Promise<T>;
}
