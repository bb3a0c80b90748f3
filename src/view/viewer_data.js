// quorbel-view, the board page's script, part 1 of 7: reading the board. The page carries its
// board: "board-data" is a JSON record of names, layers and layer ranges, and each flat array
// (terminal locations, placements, components, pin names, nets; the placements' boxes and the
// pads' shapes) is the base64 of its little-endian bytes in an HTML comment of its own (see
// src/view/view_page.h and view_board.h for their layout). Here they are decoded, the
// placements and ranges prepared, and the terminals put in a spatial grid.
//
// The seven parts are joined, in the order of their numbers, into one function of the page
// (src/view/viewer.html): they share its scope.

// ---------------------------------------------------------------- layout of the arrays
// Numbers per placement (view_board.h, placement_ints) and per placed shape.
const PLACEMENT_INTS = 6;
const P_PAD = 0;
const P_RANGE = 1;
const P_ROTATION = 2;
const P_SIDE = 3;
const P_FIRST_SHAPE = 4;
const P_SHAPE_COUNT = 5;
const SHAPE_REALS = 4;
const SHAPE_INTS = 2;
const SHAPE_CIRCLE = 1;
const PAD_TYPE_WORDS = ["unknown", "pin, through", "pin, surface", "pin, blind",
  "via, through", "via, segment", "via, buried"];

// ---------------------------------------------------------------- look
// The two themes of the page: the board's background, the highlight that a found pad too small
// for its shape marks its pixels with (and that outlines a found or hovered pad), and the
// colour of a drill. The layer ranges keep their colours in both.
const THEMES = {
  dark: { background: "#0d1117", highlight: "#ffffff", drill: "rgba(13, 17, 23, 0.9)" },
  light: { background: "#f6f8fa", highlight: "#1f2328", drill: "rgba(246, 248, 250, 0.95)" },
};
let BACKGROUND = THEMES.dark.background;
let HIGHLIGHT = THEMES.dark.highlight;
let HIGHLIGHT_PIXEL = 0xffffffff;  // the highlight as a pixel of an ImageData
let DRILL = THEMES.dark.drill;
const DIM_SHARE = 0.25;      // share of its own colour in a pad that a search leaves out
const DETAIL_PIXELS = 4;     // pads smaller than this on screen are drawn as boxes of pixels
const SHAPE_PIXELS = 16;     // pads smaller than this have their shapes set pixel by pixel
const MARK_PIXELS = 2;       // arm of the cross that marks a terminal covering nothing
const VIA_RING_PIXELS = SHAPE_PIXELS;  // least size on screen of a via that shows its drill ring
// One family of colours per kind of layer range; the ranges of a kind take its colours in turn.
const PALETTES = {
  through: ["#e3b341", "#f0883e", "#c69026"],
  top: ["#f85149", "#ff9492"],
  bottom: ["#4c9aff", "#9cc6ff"],
  blind: ["#3fb950", "#2dd4bf", "#a5d64c", "#7ee2a8"],
  buried: ["#b083f0", "#f778ba", "#d9b8ff", "#e05fd0"],
  unknown: ["#8b949e", "#c9d1d9"],
};

// ---------------------------------------------------------------- reading the page's data
/** Per character code below 128, the value of that base64 digit. */
function base64Values() {
  const digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const values = new Uint8Array(128);
  for (let i = 0; i < digits.length; i++) values[digits.charCodeAt(i)] = i;
  return values;
}
const BASE64_VALUES = base64Values();

/** The number of bytes that the base64 text from `start` on stands for. */
function base64Size(text, start) {
  let end = text.length;
  while (end > start && text.charCodeAt(end - 1) === 61) end--;  // the padding "="
  return Math.floor((end - start) * 3 / 4);
}

/** Decodes the base64 text from `start` on into `bytes` at `offset`: by the browser's own
 *  decoder where it has one, else here. */
function decodeBase64(text, start, bytes, offset) {
  if (typeof Uint8Array.prototype.setFromBase64 === "function") {
    try {
      bytes.subarray(offset).setFromBase64(start === 0 ? text : text.slice(start));
      return;
    } catch (error) {
      // A text it refuses is decoded below, as far as it goes.
    }
  }
  let end = text.length;
  while (end > start && text.charCodeAt(end - 1) === 61) end--;
  const v = BASE64_VALUES;
  const whole = end - (end - start) % 4;
  let out = offset;
  for (let i = start; i < whole; i += 4) {
    const group = (v[text.charCodeAt(i)] << 18) | (v[text.charCodeAt(i + 1)] << 12) |
      (v[text.charCodeAt(i + 2)] << 6) | v[text.charCodeAt(i + 3)];
    bytes[out++] = group >>> 16;
    bytes[out++] = (group >>> 8) & 255;
    bytes[out++] = group & 255;
  }
  const rest = end - whole;
  if (rest >= 2) {
    let group = (v[text.charCodeAt(whole)] << 18) | (v[text.charCodeAt(whole + 1)] << 12);
    if (rest === 3) group |= v[text.charCodeAt(whole + 2)] << 6;
    bytes[out++] = group >>> 16;
    if (rest === 3) bytes[out++] = (group >>> 8) & 255;
  }
}

function arrayKinds() {
  return { f64: Float64Array, f32: Float32Array, i32: Int32Array, u16: Uint16Array, u8: Uint8Array };
}
const ARRAY_KINDS = arrayKinds();

/** The arrays of the page: each begins with an HTML comment in "board-arrays" whose first
 *  line is "array id=NAME kind=KIND length=N ..." and whose rest is base64; the comments that
 *  follow without such a line go on with its base64. Name -> header and pieces of text. */
function findArrays() {
  const arrays = new Map();
  const holder = document.getElementById("board-arrays");
  if (!holder) return arrays;
  let current = null;
  for (const node of holder.childNodes) {
    if (node.nodeType !== Node.COMMENT_NODE) continue;
    const text = node.data;
    if (!text.startsWith("array ")) {
      if (current) current.pieces.push({ node: node, start: 0 });
      continue;
    }
    const line = text.indexOf("\n");
    const header = {};
    for (const part of text.slice(0, line < 0 ? text.length : line).split(" ")) {
      const equals = part.indexOf("=");
      if (equals > 0) header[part.slice(0, equals)] = part.slice(equals + 1);
    }
    current = { header: header, pieces: [{ node: node, start: line < 0 ? text.length : line + 1 }] };
    if (header.id) arrays.set(header.id, current);
  }
  return arrays;
}

/** The values of one array as the board has them, its packing undone (see
 *  src/view/view_pack.h). Its text goes with the element that holds it, removed once every
 *  array is read: emptying the comments one by one costs the page more. */
function readArray(arrays, id, terminals) {
  const found = arrays.get(id);
  if (!found) return new Int32Array(0);
  return decodeArray(found.header, found.pieces.map((piece) => piece.node.data), found.pieces.map((piece) => piece.start),
    terminals);
}

/** The values of an array from its header and the texts of its pieces, each read from its
 *  start (see readArray): on the page, or in its worker (startBoardWork). */
function decodeArray(header, texts, starts, terminals) {
  const Kind = ARRAY_KINDS[header.kind] || Int32Array;
  let size = 0;
  for (let k = 0; k < texts.length; k++) size += base64Size(texts[k], starts[k]);
  const bytes = new Uint8Array(size);
  let offset = 0;
  for (let k = 0; k < texts.length; k++) {
    decodeBase64(texts[k], starts[k], bytes, offset);
    offset += base64Size(texts[k], starts[k]);
  }
  if (header.varint !== undefined) {
    const scale = header.decimals !== undefined ? Math.pow(10, Number(header.decimals)) : 0;
    return unvarint(bytes, Number(header.length) || 0, Number(header.varint) || 1, scale);
  }
  const length = Math.min(Number(header.length) || 0, Math.floor(bytes.length / Kind.BYTES_PER_ELEMENT));
  const packed = new Kind(bytes.buffer, 0, length);
  // Each packing undone by a function of its own, which sees one kind of array only: a loop
  // over millions of values that met every kind would run several times slower.
  if (header.decimals !== undefined) return unscaled(packed, Math.pow(10, Number(header.decimals)));
  if (header.shift !== undefined) {
    return packed instanceof Uint8Array ? unshifted8(packed) : packed instanceof Uint16Array
      ? unshifted16(packed) : unshifted(packed);
  }
  if (header.runs !== undefined) return unrun(packed, terminals);
  return packed;
}

/** A column written as the varints of its differences (src/view/view_pack.h): each value's
 *  difference to the one `stride` places before it, zigzagged, 7 bits a byte from the lowest, a
 *  set high bit telling that more follow. As many values as the bytes hold whole, up to `count`;
 *  with a `scale`, whole numbers of the decimal step 1 / scale, given back as those numbers
 *  (in the same pass: every pass over millions of values costs the page's start). */
function unvarint(bytes, count, stride, scale) {
  // Scaled, only the last `stride` integers are kept for the differences: a page's fresh memory
  // costs its start as much as the pass that fills it.
  const values = new Int32Array(scale ? stride : count);
  const scaled = scale ? new Float64Array(count) : null;
  const end = bytes.length;
  let at = 0;
  let i = 0;
  for (; i < count && at < end; i++) {
    let byte = bytes[at++];
    let difference;
    if (byte < 128) {
      difference = (byte >>> 1) ^ -(byte & 1);
    } else {
      // Up to five bytes: 35 bits, past what the bit operators hold, so multiplied in.
      let zigzag = byte & 127;
      let weight = 128;
      do {
        if (at >= end) return cut(scaled || values, i);
        byte = bytes[at++];
        zigzag += (byte & 127) * weight;
        weight *= 128;
      } while (byte >= 128 && weight < 34359738368);
      difference = zigzag % 2 === 1 ? -(zigzag + 1) / 2 : zigzag / 2;
    }
    if (scaled) {
      // The sum before it is held in 32 bits, as a column's own value would be.
      const k = i % stride;
      const value = values[k] + difference;
      values[k] = value;
      scaled[i] = value / scale;
    } else {
      values[i] = (i >= stride ? values[i - stride] : 0) + difference;
    }
  }
  return cut(scaled || values, i);
}

/** The first `length` values of a column made for more. */
function cut(values, length) { return length < values.length ? values.subarray(0, length) : values; }

/** Whole numbers of a decimal step: dividing gives back the very values. */
function unscaled(packed, scale) {
  const values = new Float64Array(packed.length);
  for (let i = 0; i < packed.length; i++) values[i] = packed[i] / scale;
  return values;
}

/** A column shifted by one so that "none" (-1) is 0, in one of its widths. */
function unshifted8(packed) {
  const values = new Int32Array(packed.length);
  for (let i = 0; i < packed.length; i++) values[i] = packed[i] - 1;
  return values;
}
function unshifted16(packed) {
  const values = new Int32Array(packed.length);
  for (let i = 0; i < packed.length; i++) values[i] = packed[i] - 1;
  return values;
}
function unshifted(packed) {
  const values = new Int32Array(packed.length);
  for (let i = 0; i < packed.length; i++) values[i] = packed[i] - 1;
  return values;
}

/** Pairs of a run's first position and its value, up to the last terminal. */
function unrun(packed, terminals) {
  const values = new Int32Array(terminals);
  const length = packed.length;
  for (let r = 0; r + 1 < length; r += 2) {
    const end = r + 2 < length ? Math.min(packed[r + 2], terminals) : terminals;
    values.fill(packed[r + 1], Math.max(0, packed[r]), end);
  }
  return values;
}

// The record's lists of names, which only a search, a hovered terminal and the panel's count of
// nets need. The writer puts each on a line of its own after the rest of the record (a line
// break stands in no JSON string), so that the page can read the rest at once and the names,
// by far the most of the record, a list at a time once the board is drawn.
const NAME_KEYS = ["pads", "components", "pinNames", "nets"];

/** The record: all of it, or with `later`, all but its lists of names, which are kept as text
 *  in `b.namesPending` (read by readNames). A record not laid out so is read whole. */
function readRecord(b, text, later) {
  const at = later ? text.indexOf('\n"' + NAME_KEYS[0] + '":') : -1;
  const head = at < 0 ? "" : text.slice(0, at).trimEnd();
  let info = null;
  if (head.endsWith(",")) {
    try {
      info = JSON.parse(head.slice(0, -1) + "}");
    } catch (error) {
      info = null;  // read whole below
    }
  }
  b.recordText = text;
  b.namesPending = [];
  if (!info) {
    b.info = JSON.parse(text);
    return;
  }
  b.info = info;
  for (const line of text.slice(at + 1).split("\n")) {
    const key = /^"(\w+)":/.exec(line);
    if (key && NAME_KEYS.includes(key[1])) b.namesPending.push({ key: key[1], text: line.slice(key[0].length) });
    // A page of two revisions has the comparison's field after the names, read at once.
    if (key && key[1] === "compare") {
      try {
        info.compare = JSON.parse(line.slice(key[0].length).replace(/,\s*$/, ""));
      } catch (error) {
        info.compare = undefined;  // a page cut short: its single board is shown
      }
    }
  }
}

// A list of names read a slice at a time takes about this many characters a slice: a few
// milliseconds of the page's time.
const NAMES_SLICE = 1 << 18;

/** The end of the next slice of a list of names (its JSON text) from `from`, a string's opening
 *  quote or the list's first character: the closing quote of the first string that ends past
 *  from + NAMES_SLICE; -1 when the rest of the list is the slice. In a JSON list of strings a
 *  quote, a comma and a quote stand together only between two strings: a quote within a string
 *  is escaped. */
function namesSliceEnd(text, from) {
  return text.indexOf('","', from + NAMES_SLICE);
}

/** Reads one slice of a pending list of names (the whole list with `all`); true when the list
 *  is done. Throws when its text is no JSON list of strings. */
function readNamesSlice(b, next, all) {
  const text = next.text.replace(/,\s*$/, "");
  if (next.at === undefined) {
    if (all || text.length <= NAMES_SLICE || !text.startsWith('["') || !text.endsWith('"]')) {
      const list = JSON.parse(text);
      if (!Array.isArray(list)) throw new Error("no list");
      b.info[next.key] = list;
      return true;
    }
    next.at = 1;
    next.parts = [];
  }
  const end = all ? -1 : namesSliceEnd(text, next.at);
  const part = JSON.parse("[" + (end < 0 ? text.slice(next.at, -1) : text.slice(next.at, end + 1)) + "]");
  next.parts.push(part);
  if (end >= 0) {
    next.at = end + 2;
    return false;
  }
  b.info[next.key] = [].concat(...next.parts);
  return true;
}

/** Reads one pending list of names whole now (a search that needs it before the rest); left
 *  pending, for readNames, when its text does not read. */
function readNameList(b, next) {
  try {
    readNamesSlice(b, next, true);
  } catch (error) {
    return;
  }
  b.namesPending.splice(b.namesPending.indexOf(next), 1);
}

/** Whether some of the names are left for later (readNames). */
function namesLeft(b) {
  return Boolean(b.columnsPending || (b.namesPending && b.namesPending.length > 0) || b.recordText);
}

/** Reads what is left for later: with `all`, everything; else the next slice of it, one column
 *  that points into the names or a slice of a list of names, so that the page stays responsive.
 *  False when nothing is left. A list that does not read has the whole record read for it. */
function readNames(b, all) {
  while (b.columnsPending) {
    readNameColumn(b);
    if (!all) return true;
  }
  while (b.namesPending.length > 0) {
    const next = b.namesPending[0];
    let done = false;
    try {
      done = readNamesSlice(b, next, all);
    } catch (error) {
      const whole = JSON.parse(b.recordText);
      for (const key of NAME_KEYS) b.info[key] = whole[key];
      b.namesPending = [];
      break;
    }
    if (done) b.namesPending.shift();
    if (!all) break;
  }
  if (b.namesPending.length > 0) return true;
  for (const key of NAME_KEYS) if (!Array.isArray(b.info[key])) b.info[key] = [];
  b.recordText = null;
  return false;
}

// The columns that tie a terminal to its names, which only a search and a hovered terminal need:
// with the names, they can be read once the board is drawn.
const NAME_COLUMNS = [["component", "terminal-component"], ["pin", "terminal-pin"], ["net", "terminal-net"]];

/** The board's record and arrays; with `namesLater`, the lists of names and the columns that
 *  point into them are left for readNames. */
function readBoard(namesLater) {
  const b = {};
  const later = namesLater === true;
  readRecord(b, document.getElementById("board-data").textContent, later);
  const info = b.info;
  const arrays = findArrays();
  b.xy = readArray(arrays, "terminal-xy");
  b.placement = readArray(arrays, "terminal-placement");
  b.placementInts = readArray(arrays, "placement-ints");
  b.placementBoxes = readArray(arrays, "placement-boxes");
  b.shapeReals = readArray(arrays, "shape-reals");
  b.shapeInts = readArray(arrays, "shape-ints");
  readCompare(b, arrays);
  b.columnsPending = null;
  if (later) {
    // Their texts are kept (the comments' strings), not the element that holds them.
    b.columnsPending = NAME_COLUMNS.map(([key, id]) => {
      const found = arrays.get(id);
      if (found) for (const piece of found.pieces) piece.node = { data: piece.node.data };
      return [key, id];
    });
    b.arraysPending = arrays;
    startBoardWork(b);
  } else {
    for (const [key, id] of NAME_COLUMNS) b[key] = readArray(arrays, id, info.terminals);
    readNames(b, true);
  }
  document.getElementById("board-arrays").remove();
  // A page cut short shows the terminals that it still holds whole (their location and
  // placement, when the other columns are read later: a terminal they miss has no names).
  b.count = Math.min(b.placement.length, b.xy.length >> 1);
  if (!later) b.count = Math.min(b.count, b.component.length, b.pin.length, b.net.length);
  b.placements = Math.min(b.placementInts.length / PLACEMENT_INTS, b.placementBoxes.length / 4) | 0;
  return b;
}

/** Reads the next column left for later (see readColumn). */
function readNameColumn(b) {
  readColumn(b, b.columnsPending[0][0]);
}

/** Reads the column of that key now if it is left for later; a column shorter than the
 *  terminals is made as long, its missing values -1 (none). A search reads the columns it needs
 *  and leaves the others for later. */
function readColumn(b, key) {
  const at = b.columnsPending ? b.columnsPending.findIndex((pending) => pending[0] === key) : -1;
  if (at < 0) return;
  const id = b.columnsPending[at][1];
  takeColumn(b, key, readArray(b.arraysPending, id, b.info.terminals));
}

/** Takes the values of a column left for later, read now here or by the worker: made as long as
 *  the terminals, its missing values -1 (none). */
function takeColumn(b, key, values) {
  const at = b.columnsPending ? b.columnsPending.findIndex((pending) => pending[0] === key) : -1;
  if (at < 0) return;
  b.columnsPending.splice(at, 1);
  if (values.length < b.count) {
    const whole = new Int32Array(b.count).fill(-1);
    whole.set(values);
    values = whole;
  }
  b[key] = values;
  if (b.columnsPending.length === 0) {
    b.columnsPending = null;
    b.arraysPending = null;
  }
}

/** A column of the terminals in the grid's order of cells: per place k, the value of terminal
 *  items[k] (-1 past the column's end). A search's pass over the grid reads it in order. */
function cellColumn(values, items) {
  const column = new Int32Array(items.length);
  const length = values.length;
  for (let k = 0; k < items.length; k++) {
    const i = items[k];
    column[k] = i < length ? values[i] : -1;
  }
  return column;
}

/** The column of that key in the grid's order of cells (cellColumn), made once: by the worker
 *  while the page loads, else now. */
function columnByCell(b, key) {
  const grid = b.grid;
  if (!grid.columnsByCell) grid.columnsByCell = {};
  const known = grid.columnsByCell[key];
  if (known) return known;
  readColumn(b, key);
  return (grid.columnsByCell[key] = cellColumn(b[key], grid.cellItems));
}

// ---------------------------------------------------------------- the board's worker
// Once the page has drawn its board, a worker of its own reads what a search needs and the
// picture does not: the columns that tie terminals to names (in the terminals' order and in the
// grid's order of cells) and the search's tables of the lists of names (nameTableOf), while the
// page stays free for its user. The page takes each as it comes and does what is still missing
// itself when it needs it first; a browser without workers (or Node) does it all on the page.

/** The worker's part: what it answers to one message, as [reply, buffers handed over] pairs.
 *  `work` keeps what it holds between messages: { columns: key -> values, cells: the grid's
 *  cellItems or null }. Messages: { column: key, header, texts, starts, terminals, byCell } (an
 *  array left for later, and whether it is wanted in the grid's order too), { cells } (the
 *  grid's cellItems), { table: key, text } (a list of names). A column wanted in the grid's
 *  order waits for the grid, then both are handed over (a copy would cost the page). */
function boardWork(work, message) {
  const replies = [];
  const give = (key, values) => {
    const column = cellColumn(values, work.cells);
    replies.push([{ byCell: key, values: column }, [column.buffer]]);
    replies.push([{ column: key, values: values }, [values.buffer]]);
  };
  if (message.column) {
    const values = decodeArray(message.header, message.texts, message.starts, message.terminals);
    if (!message.byCell) replies.push([{ column: message.column, values: values }, [values.buffer]]);
    else if (work.cells) give(message.column, values);
    else work.columns[message.column] = values;
  } else if (message.cells) {
    work.cells = message.cells;
    for (const key in work.columns) give(key, work.columns[key]);
    work.columns = {};
  } else if (message.table) {
    const table = nameTableOf(message.text);
    replies.push(table ? [{ table: message.table, lower: table.lower, start: table.start, count: table.count },
      [table.start.buffer]] : [{ table: message.table, none: true }, []]);
  }
  return replies;
}

/** The source of the worker: the functions of boardWork, and its answers posted back. The
 *  worker is started with the program below, which runs the first message it is sent: the page
 *  starts it before the board's data are read (viewer.html), so that it is ready to work once
 *  they are (a worker starts only when the page gives it a moment). */
const WORKER_START = "onmessage = (event) => { onmessage = null; (0, eval)(event.data); };";
function boardWorkSource() {
  const parts = [base64Values, base64Size, decodeBase64, arrayKinds, decodeArray, unvarint, cut, unscaled, unshifted8,
    unshifted16, unshifted, unrun, nameTableOf, cellColumn, boardWork];
  return '"use strict";\n' + parts.map(String).join("\n") +
    "\nconst BASE64_VALUES = base64Values();\nconst ARRAY_KINDS = arrayKinds();\nconst work = { columns: {}, cells: null };" +
    "\nonmessage = (event) => { for (const [reply, moved] of boardWork(work, event.data)) postMessage(reply, moved); };\n";
}

/** Readies the worker for a board whose names are left for later, where the browser has
 *  workers: its program now, its work (the grid's order of cells, once the board is prepared, see
 *  buildGrid; the columns of names and the tables of the lists) once the board is drawn whole
 *  (sendBoardWork): before, it would take the processor from the page's own reading and drawing
 *  on a busy machine. */
function startBoardWork(b) {
  b.tables = {};
  if (typeof Worker !== "function" || typeof Blob !== "function" || typeof URL !== "function" ||
      typeof URL.createObjectURL !== "function") {
    return;
  }
  let worker = typeof window === "object" && window.quorbelWorker ? window.quorbelWorker : null;
  try {
    if (!worker) worker = new Worker(URL.createObjectURL(new Blob([WORKER_START], { type: "text/javascript" })));
    worker.postMessage(boardWorkSource());
  } catch (error) {
    return;  // the page does it all itself
  }
  b.worker = worker;
  b.workLeft = 0;
  b.workQueue = [];
  const post = (message) => {
    b.workQueue.push(message);
    b.workLeft++;
  };
  worker.onmessage = (event) => takeBoardWork(b, event.data);
  worker.onerror = () => stopBoardWork(b);
  const column = (key) => {
    const pending = b.columnsPending.find((next) => next[0] === key);
    const found = pending ? b.arraysPending.get(pending[1]) : null;
    if (!found) return;
    post({ column: key, header: found.header, texts: found.pieces.map((piece) => piece.node.data),
      starts: found.pieces.map((piece) => piece.start), terminals: b.info.terminals, byCell: key !== "pin" });
    if (key !== "pin") b.workLeft++;  // and its order of cells
  };
  column("component");
  column("net");
  b.tableTexts = {};
  for (const next of b.namesPending) {
    const text = b.tableTexts[next.key] = next.text.replace(/,\s*$/, "");
    post({ table: next.key, text: text });
  }
  column("pin");
}

/** Hands the worker its work (see startBoardWork). */
function sendBoardWork(b) {
  if (!b || !b.workQueue) return;
  const queue = b.workQueue;
  b.workQueue = null;
  if (b.worker) for (const message of queue) b.worker.postMessage(message);
  // Nothing of the names was left for it: it ends now.
  if (b.workLeft <= 0) stopBoardWork(b);
}

/** Takes what the worker answered, unless the page already made it itself. */
function takeBoardWork(b, reply) {
  b.workLeft--;
  if (reply.column) {
    takeColumn(b, reply.column, reply.values);
  } else if (reply.byCell) {
    const grid = b.grid;
    if (grid && reply.values.length === grid.cellItems.length) {
      if (!grid.columnsByCell) grid.columnsByCell = {};
      if (!grid.columnsByCell[reply.byCell]) grid.columnsByCell[reply.byCell] = reply.values;
    }
  } else if (reply.table) {
    b.tables[reply.table] = reply.none ? false : { text: b.tableTexts[reply.table], lower: reply.lower,
      start: reply.start, count: reply.count };
  }
  if (b.workLeft <= 0) stopBoardWork(b);
}

/** Ends the worker: its work is done, or it failed (the page then does what is missing). */
function stopBoardWork(b) {
  if (!b.worker) return;
  b.worker.terminate();
  b.worker = null;
  b.workQueue = null;
  b.tableTexts = null;
}

/** A list of names as a search reads it, made from the list's JSON text without reading it:
 *  { text, lower: the text in lower case, start: where each name begins in it, count }, name k
 *  being text.slice(start[k], start[k + 1] - 3). On the large bench board this costs a fifth or
 *  less of reading the list and putting each name in lower case, so that a search made before
 *  the names are read waits for little. Null when the text is no plain list of strings (an
 *  escape, a control character or one outside ASCII in it, whose lower case may differ in
 *  length, or anything but '","' between two strings): the list is then read. */
function nameTableOf(text) {
  if (text === "[]") return { text: text, lower: text, start: Int32Array.of(text.length + 1), count: 0 };
  if (!text.startsWith('["') || !text.endsWith('"]') || text.indexOf("\\") >= 0 || /[^\x20-\x7f]/.test(text)) {
    return null;
  }
  const start = new Int32Array(Math.floor(text.length / 3) + 1);
  let count = 0;
  let open = 1;   // the opening quote of the next name
  for (;;) {
    const close = text.indexOf('"', open + 1);
    start[count++] = open + 1;
    if (close === text.length - 2) break;
    if (text.charCodeAt(close + 1) !== 44 || text.charCodeAt(close + 2) !== 34) return null;
    open = close + 2;
  }
  start[count] = text.length + 1;
  return { text: text, lower: text.toLowerCase(), start: start.slice(0, count + 1), count: count };
}

// ---------------------------------------------------------------- colours
function parseColour(text) {
  const value = parseInt(text.slice(1), 16);
  return [(value >> 16) & 255, (value >> 8) & 255, value & 255];
}
function cssColour(rgb) {
  return "#" + rgb.map((c) => Math.round(c).toString(16).padStart(2, "0")).join("");
}
/** The colour as a pixel of an ImageData seen as 32-bit words (little-endian RGBA). */
function pixelColour(rgb) {
  return ((255 << 24) | (Math.round(rgb[2]) << 16) | (Math.round(rgb[1]) << 8) | Math.round(rgb[0])) >>> 0;
}
function mix(rgb, other, share) {
  return rgb.map((c, i) => c * share + other[i] * (1 - share));
}

// ---------------------------------------------------------------- the board, prepared
let board = null;

// The largest coordinate or pad reach the page draws: the sum or the difference of any two
// numbers within it is still a finite number, which the view's arithmetic needs.
const FARTHEST = Number.MAX_VALUE / 4;

/** A number within the drawable range (false for infinities and NaN). */
function drawable(v) { return v >= -FARTHEST && v <= FARTHEST; }

/** Which terminals can be drawn (their location and their placement's box within reach), how
 *  many cannot, and the board's extent: the one the data give when everything can be drawn,
 *  else the one of the terminals that can. */
function findDrawable(b) {
  const count = b.count;
  const drawableOf = b.drawable = new Uint8Array(count);
  const boxes = b.placementBoxes, xy = b.xy, placement = b.placement, far = b.placementFar;
  const placements = b.placements;
  let undrawable = 0;
  let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
  for (let i = 0; i < count; i++) {
    const p = placement[i];
    const x = xy[2 * i], y = xy[2 * i + 1];
    // drawable(x) and drawable(y), written out: this loop sees every terminal of the board.
    if (p >= placements || far[p] || !(x >= -FARTHEST && x <= FARTHEST) || !(y >= -FARTHEST && y <= FARTHEST)) {
      undrawable++;
      continue;
    }
    drawableOf[i] = 1;
    const left = x + boxes[4 * p], bottom = y + boxes[4 * p + 1];
    const right = x + boxes[4 * p + 2], top = y + boxes[4 * p + 3];
    if (left < x0) x0 = left;
    if (x < x0) x0 = x;
    if (bottom < y0) y0 = bottom;
    if (y < y0) y0 = y;
    if (right > x1) x1 = right;
    if (x > x1) x1 = x;
    if (top > y1) y1 = top;
    if (y > y1) y1 = y;
  }
  b.undrawable = undrawable;
  const given = b.info.bounds;
  const usable = Array.isArray(given) && given.length === 4 && given.every((v) => typeof v === "number" && drawable(v));
  if (b.undrawable === 0 && usable) b.bounds = given;
  else b.bounds = x0 <= x1 ? [x0, y0, x1, y1] : [0, 0, 0, 0];
}

/** Everything derived once from the data: per placement its range, kind and reach; per range
 *  its colours and counts; the layers; and the spatial grid. */
function prepareBoard(b) {
  const info = b.info;
  const P = b.placements;
  const ints = b.placementInts;
  const boxes = b.placementBoxes;
  b.placementRange = new Int32Array(P);
  b.placementIsVia = new Uint8Array(P);
  b.placementDegenerate = new Uint8Array(P);
  b.placementCos = new Float64Array(P);
  b.placementSin = new Float64Array(P);
  b.placementMirror = new Int8Array(P);
  b.placementFar = new Uint8Array(P);
  let reach = 0;
  for (let p = 0; p < P; p++) {
    b.placementRange[p] = ints[p * PLACEMENT_INTS + P_RANGE];
    const padType = info.padTypes[ints[p * PLACEMENT_INTS + P_PAD]] || 0;
    // The turn of the placement's shapes: side 2 mirrors x, then turns the other way.
    const far = ints[p * PLACEMENT_INTS + P_SIDE] === 2;
    const turn = (far ? -1 : 1) * (ints[p * PLACEMENT_INTS + P_ROTATION] % 360) * Math.PI / 180;
    b.placementCos[p] = Math.cos(turn);
    b.placementSin[p] = Math.sin(turn);
    b.placementMirror[p] = far ? -1 : 1;
    b.placementIsVia[p] = padType >= 4 ? 1 : 0;
    const x0 = boxes[4 * p], y0 = boxes[4 * p + 1], x1 = boxes[4 * p + 2], y1 = boxes[4 * p + 3];
    if (x1 - x0 <= 0 && y1 - y0 <= 0) b.placementDegenerate[p] = 1;
    if (!drawable(x0) || !drawable(y0) || !drawable(x1) || !drawable(y1)) {
      b.placementFar[p] = 1;
      continue;
    }
    reach = Math.max(reach, Math.abs(x0), Math.abs(y0), Math.abs(x1), Math.abs(y1));
  }
  b.reach = reach;
  findDrawable(b);

  // Ranges: kind, colours, counts.
  const used = {};
  b.ranges = info.ranges.map(function (r, index) {
    const kind = PALETTES[r[2]] ? r[2] : "unknown";
    const palette = PALETTES[kind];
    const turn = used[kind] || 0;
    used[kind] = turn + 1;
    const rgb = parseColour(palette[turn % palette.length]);
    return {
      index: index, first: r[0], last: r[1], kind: kind,
      colour: cssColour(rgb), pixel: pixelColour(rgb),
      count: 0, pins: 0, vias: 0,
    };
  });
  dimRanges(b);
  // Per pad its drill where the pad gives one (a positive number), else 0.
  const drills = Array.isArray(info.padDrills) ? info.padDrills : [];
  b.padDrill = new Float64Array(info.padTypes.length);
  for (let k = 0; k < b.padDrill.length; k++) {
    const drill = drills[k];
    b.padDrill[k] = typeof drill === "number" && drill > 0 && drill <= FARTHEST ? drill : 0;
  }
  // Pins and vias per range, counted per placement first: the loop over the terminals only
  // counts into a column.
  const perPlacement = new Int32Array(P);
  const placement = b.placement;
  for (let i = 0; i < b.count; i++) perPlacement[placement[i]]++;
  b.pinCount = 0;
  b.viaCount = 0;
  for (let p = 0; p < P; p++) {
    const range = b.ranges[b.placementRange[p]];
    if (!range || perPlacement[p] === 0) continue;
    range.count += perPlacement[p];
    if (b.placementIsVia[p]) {
      range.vias += perPlacement[p];
      b.viaCount += perPlacement[p];
    } else {
      range.pins += perPlacement[p];
      b.pinCount += perPlacement[p];
    }
  }

  // Layers: every physical layer of the tech file, and one for shapes on layers it lacks.
  b.layerNames = new Map();
  for (const layer of info.physicalLayers) {
    if (!b.layerNames.has(layer.index)) b.layerNames.set(layer.index, layer.name);
  }
  b.shapeCount = Math.min(b.shapeReals.length / SHAPE_REALS, b.shapeInts.length / SHAPE_INTS) | 0;
  b.strayShapes = 0;
  for (let k = 0; k < b.shapeCount; k++) {
    if (!b.layerNames.has(b.shapeInts[k * SHAPE_INTS + 1])) b.strayShapes++;
  }
  buildGrid(b);
  prepareCompare(b);
  return b;
}

/** Each range's dimmed colour: its own mixed into the background of the theme. */
function dimRanges(b) {
  const background = parseColour(BACKGROUND);
  for (const range of b.ranges) {
    const dim = mix(parseColour(range.colour), background, DIM_SHARE);
    range.dim = cssColour(dim);
    range.dimPixel = pixelColour(dim);
  }
}

/** A spatial grid over the terminals' locations: the terminals of each cell stand together in
 *  `cellItems`, from `cellStart[cell]` to `cellStart[cell + 1]`, their locations and placements
 *  beside them in `cellXY` and `cellPlacement`. A view visits only its cells. */
function buildGrid(b) {
  const bounds = b.bounds;
  const width = Math.max(bounds[2] - bounds[0], 1e-9);
  const height = Math.max(bounds[3] - bounds[1], 1e-9);
  const cells = Math.max(1, Math.min(4 * 1024 * 1024, Math.ceil(b.count / 6)));
  let columns = Math.max(1, Math.round(Math.sqrt(cells * width / height)));
  let rows = Math.max(1, Math.round(cells / columns));
  columns = Math.min(columns, 4096);
  rows = Math.min(rows, 4096);
  const grid = {
    x0: bounds[0], y0: bounds[1], columns: columns, rows: rows,
    cellWidth: width / columns, cellHeight: height / rows,
    cellStart: new Int32Array(columns * rows + 1), cellItems: new Int32Array(b.count - b.undrawable),
  };
  // Only the terminals that can be drawn: the others are in no cell. (gridCell, written out:
  // these loops see every terminal of the board.)
  const count = b.count;
  const cellOf = new Int32Array(count);
  const start = grid.cellStart;
  const xy = b.xy, drawableOf = b.drawable;
  const x0 = grid.x0, y0 = grid.y0, cellWidth = grid.cellWidth, cellHeight = grid.cellHeight;
  const lastColumn = columns - 1, lastRow = rows - 1;
  for (let i = 0; i < count; i++) {
    if (!drawableOf[i]) continue;
    let c = Math.floor((xy[2 * i] - x0) / cellWidth);
    c = c < 0 ? 0 : c > lastColumn ? lastColumn : c;
    let r = Math.floor((xy[2 * i + 1] - y0) / cellHeight);
    r = r < 0 ? 0 : r > lastRow ? lastRow : r;
    const cell = r * columns + c;
    cellOf[i] = cell;
    start[cell + 1]++;
  }
  for (let c = 0; c < columns * rows; c++) start[c + 1] += start[c];
  const fill = start.slice(0, columns * rows);
  const items = grid.cellItems;
  // The locations and placements in the order of the cells too: drawing a tile reads them one
  // after the other, not from all over the board's columns.
  const cellXY = grid.cellXY = new Float64Array(2 * items.length);
  const cellPlacement = grid.cellPlacement = new Int32Array(items.length);
  const placement = b.placement;
  for (let i = 0; i < count; i++) {
    if (!drawableOf[i]) continue;
    const k = fill[cellOf[i]]++;
    items[k] = i;
    cellXY[2 * k] = xy[2 * i];
    cellXY[2 * k + 1] = xy[2 * i + 1];
    cellPlacement[k] = placement[i];
  }
  b.grid = grid;
  // The worker puts the columns of names in this order too, before anything else it does.
  if (b.workQueue) b.workQueue.unshift({ cells: items });
  else if (b.worker) b.worker.postMessage({ cells: items });
}

function gridColumn(grid, x) {
  const c = Math.floor((x - grid.x0) / grid.cellWidth);
  return c < 0 ? 0 : c >= grid.columns ? grid.columns - 1 : c;
}
function gridRow(grid, y) {
  const r = Math.floor((y - grid.y0) / grid.cellHeight);
  return r < 0 ? 0 : r >= grid.rows ? grid.rows - 1 : r;
}
function gridCell(grid, x, y) {
  return gridRow(grid, y) * grid.columns + gridColumn(grid, x);
}

function info() { return board.info; }
