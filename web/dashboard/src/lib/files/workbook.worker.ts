import { readWorkbook } from "./workbook";
import { answerOnce } from "./worker-task";

answerOnce(readWorkbook);
