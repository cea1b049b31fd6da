/** The files the scripted agent writes when asked for documents: one of each kind the app can show. */
import { docx, pdf, png, pptx, xlsx } from './officeFiles.ts';
import type { PlannedFile, Step } from './script.ts';

const SAMPLE_CODE = 'def total(values):\n    return sum(values)\n';

function sampleFiles(): PlannedFile[] {
  return [
    { filename: 'report.pdf', media_type: 'application/pdf', title: 'Report', content: pdf(2) },
    {
      filename: 'letter.docx',
      media_type: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document',
      title: 'Letter',
      content: docx(['Dear reader,', 'The garden is in bloom.']),
    },
    {
      filename: 'plan.pptx',
      media_type: 'application/vnd.openxmlformats-officedocument.presentationml.presentation',
      title: 'Plan',
      content: pptx([
        { title: 'Spring plan', text: 'Plant the tomatoes in April.' },
        { title: 'Summer plan', text: 'Water every evening.' },
      ]),
    },
    {
      filename: 'budget.xlsx',
      media_type: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet',
      title: 'Budget',
      content: xlsx([
        ['Item', 'Amount'],
        ['Rent', 1200],
        ['Food', 300],
      ]),
    },
    { filename: 'swatch.png', media_type: 'image/png', title: 'Swatch', content: png() },
    { filename: 'total.py', media_type: 'text/x-python', title: 'Total', content: SAMPLE_CODE },
  ];
}

export function sampleDocumentSteps(): Step[] {
  return sampleFiles().map((file) => ({
    kind: 'tool',
    name: 'write_file',
    arguments: { path: file.filename },
    preview: `Wrote ${file.filename}`,
    file,
  }));
}
