/** The scripted agent's revision of the tip calculator: a new version of the same app, on a cool background. */
import { TIP_CALCULATOR_HTML } from './apps.ts';
import type { Step } from './script.ts';

export const REVISED_TITLE = 'Tip calculator (revised)';

/** The tip calculator with its warm background turned cool blue and its new title. */
export const REVISED_TIP_CALCULATOR_HTML = TIP_CALCULATOR_HTML.replace(
  'background: rgb(255, 236, 179)',
  'background: rgb(179, 229, 252)',
).replaceAll('<title>Tip calculator</title>', `<title>${REVISED_TITLE}</title>`);

/** Writes the revised page under the calculator's own file name and publishes it as the app's next version. */
export function revisedAppSteps(): Step[] {
  return [
    {
      kind: 'tool',
      name: 'update_app',
      arguments: { title: REVISED_TITLE },
      preview: 'Revised the tip calculator',
      file: {
        filename: 'tip-calculator.app.html',
        media_type: 'text/html',
        title: REVISED_TITLE,
        content: REVISED_TIP_CALCULATOR_HTML,
      },
      effect: 'app-revision',
    },
  ];
}
