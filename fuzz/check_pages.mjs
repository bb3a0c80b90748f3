// Decodes the board pages that fuzz_view wrote (QUORBEL_FUZZ_PAGES) with the page's own data
// reader, src/view/viewer_data.js (with viewer_compare.js, whose reading of a comparison it
// calls), read from the sources and run under Node with a stand-in for
// the page's document, and checks that what it finds agrees with the board: the record parses,
// the counts of terminals, pins, vias, placements, shapes and names are the board's, every
// location comes back bit for bit (but for the sign of a zero), and the board prepares (a non-finite extent included).
//
// usage: node fuzz/check_pages.mjs FOLDER
// Prints one line per page that disagrees, then "N passed, N failed"; exits 1 when one failed.
import fs from "node:fs";
import path from "node:path";
import url from "node:url";
import vm from "node:vm";

const ROOT = path.resolve(path.dirname(url.fileURLToPath(import.meta.url)), "..");
const READER = ["viewer_data.js", "viewer_compare.js"]
  .map((part) => fs.readFileSync(path.join(ROOT, "src", "view", part), "utf8"))
  .join("\n");

/** The page's parts that its data reader looks at, found as a browser's parser finds them: the
 *  record's text up to the first end tag of a script, the arrays' comments up to "-->". */
function pageParts(html) {
  const open = '<script type="application/json" id="board-data">';
  const start = html.indexOf(open);
  if (start < 0) throw new Error("no board record");
  const from = start + open.length;
  const end = html.toLowerCase().indexOf("</script", from);
  const record = html.slice(from, end);
  const holderOpen = html.indexOf('<div id="board-arrays" hidden>', end);
  const holderEnd = html.indexOf("</div>", holderOpen);
  if (holderOpen < 0 || holderEnd < 0) throw new Error("no arrays");
  const comments = [];
  const arraysText = html.slice(holderOpen, holderEnd);
  for (let at = arraysText.indexOf("<!--"); at >= 0; at = arraysText.indexOf("<!--", at)) {
    const close = arraysText.indexOf("-->", at + 4);
    if (close < 0) throw new Error("an array comment is not closed");
    comments.push({ nodeType: 8, data: arraysText.slice(at + 4, close) });
    at = close + 3;
  }
  return { record: record, comments: comments };
}

/** Runs the page's data reader on the page and prepares its board. */
function readPage(html) {
  const parts = pageParts(html);
  const elements = {
    "board-data": { textContent: parts.record },
    "board-arrays": { childNodes: parts.comments, remove() {} },
  };
  const sandbox = {
    document: { getElementById: (id) => elements[id] || null },
    Node: { COMMENT_NODE: 8 },
    result: null,
  };
  vm.runInNewContext('(function () {\n"use strict";\n' + READER +
    "\nconst b = readBoard();\nresult = prepareBoard(b);\n})();", sandbox);
  return sandbox.result;
}

function hexOf(values) {
  const bytes = new Uint8Array(values.buffer, values.byteOffset, values.length * 8);
  return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
}

/** What disagrees between the page as read and what the board holds; empty when nothing. */
function disagreements(board, expected) {
  const found = [];
  const same = (what, got, want) => { if (got !== want) found.push(`${what} ${got}, board ${want}`); };
  same("terminals in the record", board.info.terminals, expected.terminals);
  same("terminals read", board.count, expected.terminals);
  same("pins", board.pinCount, expected.pins);
  same("vias", board.viaCount, expected.vias);
  same("placements", board.placements, expected.placements);
  same("shapes", board.shapeCount, expected.shapes);
  for (const key of ["components", "pinNames", "nets", "pads"]) same(key, board.info[key].length, expected[key]);
  const xy = board.xy instanceof Float64Array ? board.xy : Float64Array.from(board.xy);
  if (hexOf(xy) !== expected.xy) {
    // NaN may come back with another payload: compare value by value, NaN with NaN.
    const want = new Float64Array(Uint8Array.from(expected.xy.match(/../g) || [], (h) => parseInt(h, 16)).buffer);
    // The integer packing of a column keeps no sign of a zero, and nothing the page shows
    // depends on it (a coordinate is shown through toFixed, which prints -0 as 0).
    const differs = want.length !== xy.length || want.some((v, i) => v !== xy[i] && !(isNaN(v) && isNaN(xy[i])));
    if (differs) found.push("locations differ from the board's");
  }
  if (!Number.isFinite(board.reach) || !board.bounds.every(Number.isFinite)) found.push("extent not finite");
  return found;
}

const folder = process.argv[2];
if (!folder) {
  console.error("usage: node fuzz/check_pages.mjs FOLDER");
  process.exit(2);
}
let passed = 0;
let failed = 0;
for (const name of fs.readdirSync(folder).filter((n) => n.endsWith(".html")).sort()) {
  const stem = path.join(folder, name.slice(0, -5));
  const expected = JSON.parse(fs.readFileSync(stem + ".json", "utf8"));
  let problems;
  try {
    problems = disagreements(readPage(fs.readFileSync(stem + ".html", "utf8")), expected);
  } catch (error) {
    problems = ["the reader failed: " + error.message];
  }
  if (problems.length === 0) {
    passed++;
  } else {
    failed++;
    console.log(`${stem}.html: ${problems.join("; ")}`);
  }
}
console.log(`pages: ${passed} passed, ${failed} failed`);
process.exit(failed > 0 || passed === 0 ? 1 : 0);
