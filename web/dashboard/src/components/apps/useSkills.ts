/** The skills family: the lists the Skills tab reads and the changes it makes. */
import { keepPreviousData, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { toast } from "sonner";
import { ProblemError, useApplicationApi, type AddSkillSourceInput } from "@lumaro/client";
import { errorText } from "@lumaro/core";
import { t } from "@lumaro/localization";
import { queryKeys } from "../../lib/query-keys";

export const SKILLS_PER_PAGE = 24;
export type SkillsView = "trending" | "all-time";

export function useInstalledSkills() {
  const api = useApplicationApi();
  return useQuery({
    queryKey: queryKeys.installedSkills,
    queryFn: ({ signal }) => api.listInstalledSkills({ signal }),
    retry: false,
  });
}

export function useSkillsPage(view: SkillsView, search: string, page: number) {
  const api = useApplicationApi();
  return useQuery({
    queryKey: queryKeys.skillsBrowse(view, search, page),
    queryFn: ({ signal }) => api.browseSkills({ view, search, page, per_page: SKILLS_PER_PAGE }, { signal }),
    placeholderData: keepPreviousData,
    retry: false,
  });
}

export function useSkillSources() {
  const api = useApplicationApi();
  return useQuery({
    queryKey: queryKeys.skillSources,
    queryFn: ({ signal }) => api.listSkillSources({ signal }),
    retry: false,
  });
}

export function useSourceSkills(id: string, search: string, page: number) {
  const api = useApplicationApi();
  return useQuery({
    queryKey: queryKeys.skillSource(id, page, search),
    queryFn: ({ signal }) => api.browseSkillSource(id, { search, page }, { signal }),
    placeholderData: keepPreviousData,
    retry: false,
  });
}

export function useSkillDetail(id: string) {
  const api = useApplicationApi();
  return useQuery({
    queryKey: queryKeys.skill(id),
    queryFn: ({ signal }) => api.getSkill(id, { signal }),
    retry: false,
  });
}

/** What a failed add says: the platform's detail when it gave one, else the error's message. */
export function addFailure(error: unknown, fallback: string): string {
  if (error instanceof ProblemError && error.detail.trim() !== "") return error.detail;
  return error instanceof Error ? errorText(error) : fallback;
}

/** The last segment of a skill identifier or of a link to its folder. */
export function skillNameOf(text: string): string {
  return text.replace(/\/+$/, "").split("/").pop() || text;
}

/** Installing, removing and switching skills, and adding and removing their sources; each refreshes the family. */
export function useSkillChanges() {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  const refresh = () => queryClient.invalidateQueries({ queryKey: queryKeys.skills });
  const failed = (error: unknown) => toast.error(errorText(error));
  return {
    install: useMutation({
      mutationFn: ({ id }: { id: string; name: string }) => api.installSkill(id),
      onSuccess: (_, { name }) => toast.success(t("skills.added", { name })),
      onError: (error) => toast.error(addFailure(error, t("skills.add.failed"))),
      onSettled: refresh,
    }),
    uninstall: useMutation({
      mutationFn: ({ id }: { id: string; name: string }) => api.uninstallSkill(id),
      onSuccess: (_, { name }) => toast.success(t("apps.deleted", { name })),
      onError: failed,
      onSettled: refresh,
    }),
    setEnabled: useMutation({
      mutationFn: ({ id, enabled }: { id: string; enabled: boolean }) => api.setSkillEnabled(id, enabled),
      onError: failed,
      onSettled: refresh,
    }),
    addSource: useMutation({
      mutationFn: (input: AddSkillSourceInput) => api.addSkillSource(input),
      onSuccess: (source) => toast.success(t("skills.added", { name: source.name })),
      onSettled: refresh,
    }),
    removeSource: useMutation({
      mutationFn: (id: string) => api.removeSkillSource(id),
      onError: failed,
      onSettled: refresh,
    }),
  };
}
