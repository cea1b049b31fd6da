import { checkZip } from "./zip-guard";
import { answerOnce } from "./worker-task";

answerOnce(checkZip);
