import { PageHeader, ScreenColumn } from "../shared/PageHeader";

// Holds the place of a screen that this build does not carry yet.
export function PendingScreen({ title, onBack }: { title: string; onBack?: () => void }) {
  return (
    <ScreenColumn>
      <div data-testid="pending-screen">
        <PageHeader title={title} onBack={onBack} />
      </div>
    </ScreenColumn>
  );
}
