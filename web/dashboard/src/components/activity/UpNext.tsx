import type { Job } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { upcomingTime } from "../../lib/activity/days";
import { upNext } from "../../lib/activity/up-next";
import { useRouter } from "../../application/use-navigation";

/** The next few scheduled jobs, each leading to the Scheduled screen. */
export function UpNext({ jobs, paused }: { jobs: readonly Job[]; paused: boolean }) {
  const navigation = useRouter();
  const next = upNext(jobs);
  if (next.length === 0) return null;
  return (
    <section data-testid="activity-up-next">
      <h3 className="mt-4 mb-1 text-[13px] font-semibold">{t("activity.upNext.title")}</h3>
      <ul className="m-0 grid list-none gap-1 p-0">
        {next.map((job) => (
          <li key={job.id}>
            <a
              href="/scheduled"
              className="grid rounded-lg px-2 py-1.5 text-[13px] text-inherit no-underline hover:bg-accent"
              onClick={(event) => {
                event.preventDefault();
                navigation.push("/scheduled");
              }}
            >
              <span className="truncate font-medium">{job.name.trim() === "" ? job.prompt : job.name}</span>
              <span className="text-[12px] text-muted-foreground">
                {t(job.kind === "reminder" ? "activity.upNext.reminder" : "activity.upNext.task")} ·{" "}
                {upcomingTime(job.next_run_at!)}
                {paused && job.kind === "task" && ` · ${t("activity.upNext.paused")}`}
              </span>
            </a>
          </li>
        ))}
      </ul>
    </section>
  );
}
