import { lazy } from "react";
import "./styles.css";
import { installAutomationHooks } from "./platform/automation-hooks";
import { platformAuth } from "./platform/runtime-instance";
import { languageAccount, startApplication } from "./start";

const AgentPlatformApp = lazy(async () => ({ default: (await import("./app/desktop-app")).DesktopApp }));

installAutomationHooks();
startApplication({ app: AgentPlatformApp, account: () => languageAccount(platformAuth()) });
