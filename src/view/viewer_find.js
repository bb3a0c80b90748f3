// quorbel-view, the board page's script, part 3 of 7: the search and the page's address, which
// keeps the view, the layers and the search so that a link shows what its sender saw.

// ---------------------------------------------------------------- search
let nameIndex = null;

/** A count and its noun, the noun in the plural unless the count is one: "1 net", "2 nets". */
function counted(count, noun, plural) {
  return count.toLocaleString("en-US") + " " + (count === 1 ? noun : plural || noun + "s");
}
const lowered = {};              // kind -> its names in lower case, made once

function lowerNames(list) { return list.map((name) => name.toLowerCase()); }

const NAME_LISTS = { component: "components", net: "nets", pad: "pads" };

/** The lists of names that the page has not read yet, read now. */
function needNames() {
  if (board && namesLeft(board)) {
    readNames(board, true);
    buildCounts();
  }
}

/** The names of every kind in lower case, for the lists of names. */
function namesInLowerCase() {
  needNames();
  for (const kind in NAME_LISTS) if (!lowered[kind]) lowered[kind] = lowerNames(info()[NAME_LISTS[kind]]);
  return lowered;
}

const NAMES_AFTER_MOVE_MS = 150;   // reading the names waits while the user moves the view

/** Makes ready what a search reads, a slice at a time while the page is idle, so that the first
 *  search does not wait for it: the loops it runs over a million terminals warmed up, then, once
 *  the board's worker is done (or where there is none), the lists of names as it reads them
 *  (searchNames), then the lists and the columns that point into them read for the rest of the
 *  page; never while the user moves the view or a search's found terminals are being painted,
 *  whose frames it would hold up. */
function prepareNames() {
  const sinceMove = performance.now() - lastMove;
  if (sinceMove < NAMES_AFTER_MOVE_MS || (found && !searchPaintMs)) {
    window.setTimeout(prepareNames, Math.max(NAMES_AFTER_MOVE_MS - sinceMove, 20));
    return;
  }
  if (warmUps < WARM_UPS) {
    warmUp();
    window.setTimeout(prepareNames, 0);
    return;
  }
  if (board.worker) {
    // What the worker is making is not made twice.
    window.setTimeout(prepareNames, 20);
    return;
  }
  const kind = Object.keys(SEARCH_LISTS).find((k) => !searchTables[k]);
  if (kind) {
    searchNames(kind);
    window.setTimeout(prepareNames, 0);
    return;
  }
  if (namesLeft(board)) {
    if (!readNames(board, false)) buildCounts();
    window.setTimeout(prepareNames, 0);
    return;
  }
  // A page of two revisions lists its changes once the names are there.
  if (comparing() && document.getElementById("change-section").open) showChanges();
}

// The lists of names that a search reads, by kind.
const SEARCH_LISTS = { component: "components", net: "nets", pad: "pads", pin: "pinNames" };
const searchTables = {};         // kind -> its names as the search reads them (searchNames)

/** The names of a kind as the search reads them: while their list is unread, a table of its text
 *  (nameTableOf), so that a search made before the names are read needs no more; else (or when
 *  the text makes no table: that list alone read now) the names in lower case. Made once. */
function searchNames(kind) {
  if (searchTables[kind]) return searchTables[kind];
  const key = SEARCH_LISTS[kind];
  const pending = board.namesPending ? board.namesPending.find((next) => next.key === key) : null;
  // The worker's table when it made one (false: the text makes none).
  const made = pending && board.tables ? board.tables[key] : undefined;
  let names = !pending || made === false ? null : made || nameTableOf(pending.text.replace(/,\s*$/, ""));
  if (!names) {
    if (pending) readNameList(board, pending);
    if (!Array.isArray(info()[key])) needNames();
    names = lowered[kind] || (lowered[kind] = lowerNames(info()[key] || []));
  }
  searchTables[kind] = names;
  return names;
}

/** How many names a list of searchNames holds. */
function namesCount(names) { return names.start ? names.count : names.length; }

/** Name k of a kind as the page shows it: from its list, or while the list is unread, from the
 *  search's table of its text. */
function nameOf(kind, k) {
  const list = info()[SEARCH_LISTS[kind]];
  if (Array.isArray(list)) return list[k];
  const table = searchTables[kind];
  if (table && table.start) return table.text.slice(table.start[k], table.start[k + 1] - 3);
  needNames();
  return info()[SEARCH_LISTS[kind]][k];
}

/** Characters that no name of a table holds (see nameTableOf). */
const NOT_IN_TABLE = /["\\]|[^\x20-\x7f]/;

/** The name of a table whose stretch of its text (the name and the '","' after it) holds the
 *  place: the last whose start is not past it, -1 before the first. */
function tableNameAt(table, at) {
  const start = table.start;
  let low = 0, high = table.count;   // start[high] is past the place
  if (table.count === 0 || start[0] > at) return -1;
  while (high - low > 1) {
    const middle = (low + high) >> 1;
    if (start[middle] <= at) low = middle; else high = middle;
  }
  return low;
}

/** The indexes of the names (searchNames) equal to the query, in lower case. */
function namesEqual(names, query) {
  const found = [];
  if (!names.start) {
    for (let k = 0; k < names.length; k++) if (names[k] === query) found.push(k);
    return found;
  }
  const start = names.start;
  if (query === "") {
    for (let k = 0; k < names.count; k++) if (start[k + 1] - 3 === start[k]) found.push(k);
    return found;
  }
  if (NOT_IN_TABLE.test(query)) return found;
  // The query between quotes: a name's own quotes when it begins at a name and ends where it does.
  const quoted = '"' + query + '"';
  for (let at = names.lower.indexOf(quoted); at >= 0; at = names.lower.indexOf(quoted, at + 1)) {
    const k = tableNameAt(names, at + 1);
    if (k >= 0 && start[k] === at + 1 && start[k + 1] - 3 === at + 1 + query.length) found.push(k);
  }
  return found;
}

/** The indexes of the names (searchNames) that contain the query, in lower case. */
function namesContaining(names, query) {
  const found = [];
  if (!names.start) {
    for (let k = 0; k < names.length; k++) if (names[k].includes(query)) found.push(k);
    return found;
  }
  const start = names.start, count = names.count, lower = names.lower;
  if (query === "") {
    for (let k = 0; k < count; k++) found.push(k);
    return found;
  }
  if (NOT_IN_TABLE.test(query)) return found;
  // Each place the query stands in the text, from the start of name k on, is in name k or after
  // it: within the name it is found, and the search goes on from the next name.
  let k = 0;
  let at = count > 0 ? lower.indexOf(query, start[0]) : -1;
  while (at >= 0) {
    while (start[k + 1] <= at) k++;
    if (at + query.length <= start[k + 1] - 3) {
      found.push(k);
      if (++k >= count) break;
      at = lower.indexOf(query, start[k]);
    } else {
      at = lower.indexOf(query, at + 1);
    }
  }
  return found;
}

const WARM_UPS = 4;
let warmUps = 0;

/** Runs the loops that a search and its first picture run over a million terminals
 *  (findTerminals, markFound) on a slice of the board, a few times while the page is idle, so
 *  that the browser has compiled them before the first search: run cold, they take several
 *  times as long. What they find is thrown away. */
function warmUp() {
  warmUps++;
  const b = board;
  const grid = b.grid;
  const n = Math.min(grid.cellItems.length, 1 << 16);
  const set = markedSet(Array.from({ length: b.placements }, (_, p) => p - p % 3), b.placements + 1);
  const cells = Int32Array.of(0, n);
  const placements = grid.cellPlacement.subarray(0, n);
  // With one column, two and three, as searches of one kind of name and of every kind run it.
  cellsFound(cells, 1, grid.cellItems, b.count, set, placements, null, null, null, null, null);
  cellsFound(cells, 1, grid.cellItems, b.count, set, placements, set, placements, set, placements, null);
  const some = cellsFound(cells, 1, grid.cellItems, b.count, set, placements, set, placements, null, null, null);
  // The found slice drawn into a scratch tile that holds the whole board.
  const bounds = b.bounds;
  const s = TILE / Math.max(bounds[2] - bounds[0], bounds[3] - bounds[1], 1e-9);
  markFound(some.cellItems, 0, some.cellItems.length, grid.cellPlacement, grid.cellXY, b.placementBoxes,
    placementShown || new Uint8Array(b.placements), b.placementRange, b.ranges.length, b.placementDegenerate,
    -bounds[0] * s, bounds[3] * s, s, s, new Uint32Array(TILE * TILE), [], Infinity);
}

/** The terminals of the grid's cells (cellCount of them, cellStart and items as the grid has
 *  them) whose value in a column in the grid's order is marked in its set (up to three such
 *  pairs, null for none), or that are marked in `terminals`: { cellStart, cellItems: their
 *  places in the grid's order, by cell; marks: 1 per such terminal, of `count` }. One pass in
 *  the grid's order, each column read in turn: a search over a million terminals. */
function cellsFound(cellStart, cellCount, items, count, setA, columnA, setB, columnB, setC, columnC, terminals) {
  const start = new Int32Array(cellCount + 1);
  const list = new Int32Array(cellStart[cellCount] - cellStart[0]);
  const marks = new Uint8Array(count);
  let at = 0;
  for (let c = 0; c < cellCount; c++) {
    start[c] = at;
    const to = cellStart[c + 1];
    for (let k = cellStart[c]; k < to; k++) {
      let value = columnA === null ? -1 : columnA[k];
      let hit = value >= 0 && setA[value] === 1;
      if (!hit && columnB !== null) {
        value = columnB[k];
        hit = value >= 0 && setB[value] === 1;
      }
      if (!hit && columnC !== null) {
        value = columnC[k];
        hit = value >= 0 && setC[value] === 1;
      }
      const i = items[k];
      if (hit || (terminals !== null && terminals[i] === 1)) {
        list[at++] = k;
        marks[i] = 1;
      }
    }
  }
  start[cellCount] = at;
  return { cellStart: start, cellItems: list.subarray(0, at), marks: marks };
}

/** A set of `size` with the indexes of the list marked (1). */
function markedSet(list, size) {
  const set = new Uint8Array(size);
  for (let k = 0; k < list.length; k++) set[list[k]] = 1;
  return set;
}

/** The placements of the marked pads, as a set. */
function placementsOfPads(pads) {
  const b = board;
  const set = new Uint8Array(b.placements);
  const ints = b.placementInts;
  for (let p = 0; p < b.placements; p++) {
    const pad = ints[p * PLACEMENT_INTS + P_PAD];
    if (pad >= 0 && pads[pad]) set[p] = 1;
  }
  return set;
}

/** Whether a set of names or placements marks any (null marks none). */
function marksAny(set) { return set !== null && set.indexOf(1) >= 0; }

/** The terminals of the marked components, nets and placements (and, given `terminals`, the
 *  marked terminals), each set null when it marks none: { marks: per terminal, count, cells:
 *  those in the grid by its cells, as their places in its order of cells (the found tiles'
 *  grid) }. A pass over the columns of the sets that mark some (read now if they were left for
 *  later), then one over the grid's cells. */
function findTerminals(components, nets, placements, terminals) {
  const b = board;
  const grid = b.grid;
  // Each set that marks some with its column, by terminal and in the grid's order.
  const pairs = [];
  if (marksAny(components)) pairs.push([components, "component"]);
  if (marksAny(nets)) pairs.push([nets, "net"]);
  if (marksAny(placements)) pairs.push([placements, "placement"]);
  const byCell = pairs.map(([, key]) => (key === "placement" ? grid.cellPlacement : columnByCell(b, key)));
  while (byCell.length < 3) byCell.push(null);
  const set = (n) => (n < pairs.length ? pairs[n][0] : null);
  const cells = cellsFound(grid.cellStart, grid.columns * grid.rows, grid.cellItems, b.count, set(0), byCell[0], set(1),
    byCell[1], set(2), byCell[2], terminals || null);
  const marks = cells.marks;
  let count = cells.cellItems.length;
  if (b.undrawable > 0) {
    // The terminals in no cell, by their own columns.
    for (let i = 0; i < b.count; i++) {
      if (b.drawable[i]) continue;
      let hit = terminals ? terminals[i] === 1 : false;
      for (const [marked, key] of pairs) {
        const value = b[key][i];
        if (value >= 0 && marked[value] === 1) hit = true;
      }
      if (hit) {
        marks[i] = 1;
        count++;
      }
    }
  }
  return { marks: marks, count: count, cells: { cellStart: cells.cellStart, cellItems: cells.cellItems } };
}

let searchFound = null;          // what the search found (findTerminals), or null
let selectionFound = null;       // what the selection highlights (viewer_select.js), or null

/** The found terminals that the board shows over its dimmed rest: those the selection
 *  highlights, else those of the search. */
function showFound() {
  const shown = selectionFound || searchFound;
  found = shown ? shown.marks : null;
  foundCount = shown ? shown.count : 0;
  foundChanged(shown ? shown.cells : null);
}

/** The pins that a text names as the tooltip writes them, "U1.2", or as "U1-2" or "U1 2" (a
 *  leading "pin" word is skipped): each split of the text at a ".", "-" or " " whose left part
 *  names a component and whose right part a pin name, ignoring case. Per terminal, 1 for those
 *  pins; null when the text names none. */
function findPins(query) {
  const b = board;
  const text = query.replace(/^pin\s+/, "");
  const wanted = new Map();   // component -> set of pin names
  for (let at = 1; at < text.length - 1; at++) {
    if (!".- ".includes(text[at])) continue;
    const left = text.slice(0, at).trim(), right = text.slice(at + 1).trim();
    if (left === "" || right === "") continue;
    const pinIndexes = namesEqual(searchNames("pin"), right);
    if (pinIndexes.length === 0) continue;
    for (const c of namesEqual(searchNames("component"), left)) {
      if (!wanted.has(c)) wanted.set(c, new Set());
      for (const k of pinIndexes) wanted.get(c).add(k);
    }
  }
  if (wanted.size === 0) return null;
  readColumn(b, "component");
  readColumn(b, "pin");
  const marks = new Uint8Array(b.count);
  let any = false;
  for (let i = 0; i < b.count; i++) {
    const pins = wanted.get(b.component[i]);
    if (pins && pins.has(b.pin[i])) {
      marks[i] = 1;
      any = true;
    }
  }
  return any ? marks : null;
}

/** What the last search matched, by kind: "component", "net", "pad" -> indexes of names, "pin"
 *  -> terminals; and `how` ("" or "containing "). The result list shows them. */
let searchMatches = null;

/** Finds the terminals of the components, nets, pads and pins that the text names; "net:",
 *  "comp:", "pad:" or "pin:" before the name looks at one kind only. A new search clears the
 *  selection. */
function runSearch(text) {
  state.search = text;
  searchStarted = performance.now();
  const result = document.getElementById("search-result");
  const query = text.trim().toLowerCase();
  if (selectionFound || selection) clearSelection(false);
  if (!board || query === "") {
    const had = searchFound !== null;
    searchFound = null;
    searchMatches = null;
    result.textContent = "";
    if (had || found) showFound();
    showResults();
    return;
  }
  let kinds = ["component", "net", "pad", "pin"];
  let name = query;
  const prefix = /^(net|comp|component|pad|pin):\s*/.exec(query);
  if (prefix) {
    kinds = [prefix[1] === "comp" ? "component" : prefix[1]];
    name = query.slice(prefix[0].length);
  }
  const matches = {};
  let total = 0;
  let pinMarks = null;
  for (const kind of kinds) {
    if (kind === "pin") {
      pinMarks = findPins(name);
      continue;
    }
    matches[kind] = namesEqual(searchNames(kind), name);
    total += matches[kind].length;
  }
  let how = "";
  if (total === 0 && !pinMarks && name !== "") {
    for (const kind of kinds) {
      if (kind === "pin") continue;
      matches[kind] = namesContaining(searchNames(kind), name);
      total += matches[kind].length;
    }
    how = "containing ";
  }
  // Per kind of name, 1 for those matched; null for a kind that matched none.
  const sets = {};
  for (const kind in NAME_LISTS) {
    const list = matches[kind] || [];
    if (list.length === 0) {
      sets[kind] = null;
      continue;
    }
    sets[kind] = markedSet(list, namesCount(searchNames(kind)) + 1);
  }
  const b = board;
  let placementFound = null;
  if (sets.pad) placementFound = placementsOfPads(sets.pad);
  searchFound = findTerminals(sets.component, sets.net, placementFound, pinMarks);
  const pinTerminals = [];
  if (pinMarks) for (let i = 0; i < b.count; i++) if (pinMarks[i]) pinTerminals.push(i);
  matches.pin = pinTerminals;
  searchMatches = { matches: matches, how: how, name: name };
  const parts = [];
  for (const kind of ["component", "net", "pad", "pin"]) {
    const list = matches[kind] || [];
    if (list.length === 1 && how === "") parts.push(kind + " " + resultName(kind, list[0]));
    else if (list.length > 0) parts.push(counted(list.length, kind) + " " + how + "“" + name + "”");
  }
  const count = searchFound.count;
  result.textContent = parts.length === 0 ? "nothing found" : parts.join(", ") + ": " + counted(count, "terminal");
  showFound();
  showResults();
}

/** The name of a result of a kind: a component's, net's or pad's name, or a pin's as the
 *  tooltip writes it. */
function resultName(kind, index) {
  if (kind === "pin") {
    const b = board;
    const component = b.component[index] >= 0 ? nameOf("component", b.component[index]) + "." : "";
    return component + (b.pin[index] >= 0 ? nameOf("pin", b.pin[index]) : "");
  }
  return nameOf(kind, index);
}

/** Whether the view shows the board rectangle whole, filling half its width or height. */
function showsFilled(x0, y0, x1, y1) {
  const [ax, ay] = boardPoint(0, 0);
  const [bx, by] = boardPoint(stage.clientWidth, stage.clientHeight);
  const inside = x0 >= Math.min(ax, bx) && x1 <= Math.max(ax, bx) && y0 >= Math.min(ay, by) && y1 <= Math.max(ay, by);
  return inside && Math.max((x1 - x0) * state.scale / stage.clientWidth, (y1 - y0) * state.scale / stage.clientHeight) >= 0.5;
}

/** Whether the view already shows every found terminal filling it, told from the cells of the
 *  grid that hold found terminals (each widened by the reach of the largest pad): quicker than
 *  visiting a million terminals, and never wrong when it says yes. */
function foundFillView() {
  const grid = board.grid;
  if (!foundGrid || !grid) return false;
  let c0 = Infinity, c1 = -Infinity, r0 = Infinity, r1 = -Infinity;
  for (let r = 0; r < grid.rows; r++) {
    for (let c = 0; c < grid.columns; c++) {
      const cell = r * grid.columns + c;
      if (foundGrid.cellStart[cell + 1] === foundGrid.cellStart[cell]) continue;
      if (c < c0) c0 = c;
      if (c > c1) c1 = c;
      if (r < r0) r0 = r;
      if (r > r1) r1 = r;
    }
  }
  if (c0 > c1) return false;
  const reach = board.reach;
  // The outer cells of the grid also hold what lies beyond its edges.
  const x0 = c0 === 0 ? board.bounds[0] : grid.x0 + c0 * grid.cellWidth;
  const x1 = c1 === grid.columns - 1 ? board.bounds[2] : grid.x0 + (c1 + 1) * grid.cellWidth;
  const y0 = r0 === 0 ? board.bounds[1] : grid.y0 + r0 * grid.cellHeight;
  const y1 = r1 === grid.rows - 1 ? board.bounds[3] : grid.y0 + (r1 + 1) * grid.cellHeight;
  return showsFilled(x0 - reach, y0 - reach, x1 + reach, y1 + reach);
}

/** Zooms to the found terminals, leaving room around them; a view that already shows them all,
 *  filling half its width or height, is kept (its picture is there). */
function zoomToFound() {
  if (!found || foundCount === 0) return;
  if (foundFillView()) return;
  const b = board;
  let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity, size = 0;
  for (let i = 0; i < b.count; i++) {
    if (!found[i] || !b.drawable[i]) continue;
    const p = b.placement[i];
    const x = b.xy[2 * i], y = b.xy[2 * i + 1];
    const boxes = b.placementBoxes;
    x0 = Math.min(x0, x + boxes[4 * p], x);
    y0 = Math.min(y0, y + boxes[4 * p + 1], y);
    x1 = Math.max(x1, x + boxes[4 * p + 2], x);
    y1 = Math.max(y1, y + boxes[4 * p + 3], y);
    size = Math.max(size, boxes[4 * p + 2] - boxes[4 * p], boxes[4 * p + 3] - boxes[4 * p + 1]);
  }
  if (x0 > x1 || showsFilled(x0, y0, x1, y1)) return;
  const bounds = b.bounds;
  const least = Math.max(8 * size, 0.02 * Math.max(bounds[2] - bounds[0], bounds[3] - bounds[1]), 1e-6);
  const cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  const half = [Math.max(x1 - x0, least) / 2, Math.max(y1 - y0, least) / 2];
  fitRect(cx - half[0], cy - half[1], cx + half[0], cy + half[1], 0.15);
}

// ---------------------------------------------------------------- the URL fragment
let fragmentWritten = "";
let fragmentTimer = 0;

function encodePart(text) {
  return encodeURIComponent(text).replace(/%2C/gi, ",").replace(/%3A/gi, ":");
}

function decodeText(text) {
  try {
    return decodeURIComponent(text.replace(/\+/g, " "));
  } catch (error) {
    return text;  // taken as written
  }
}

// ---------------------------------------------------------------- layers in the address
// "layer=" lists the layers shown, by name: an artwork layer's ("artwork_2") or a physical
// layer's, each name encoded whole (a comma in it too) and compared ignoring case. Words that
// name no layer keep the meanings they have always had: a physical layer's index, "stray" for
// the layers the tech file does not name, and "none" (or nothing) for no layer. Where a layer's
// name is one of those words, a word that begins with "*" (which no encoded name does) says it
// instead: "*none", "*stray", "*2" for the physical layer of index 2.

/** A layer name as a word of the list: encoded so that it holds no "," and begins with no "*". */
function encodeLayerName(name) {
  return encodeURIComponent(name).replace(/[!'()*~]/g, (c) => "%" + c.charCodeAt(0).toString(16).toUpperCase());
}

/** The layers (physical indexes, or STRAY) that a name names: the physical layers of the artwork
 *  layers of that name and the physical layers of that name. */
function layersNamed(name) {
  const lower = name.toLowerCase();
  const found = new Set();
  for (const layer of info().artworkLayers) {
    if (layer.physical >= 0 && layer.name.toLowerCase() === lower) found.add(layer.physical);
  }
  for (const [index, layerName] of board.layerNames) {
    if (String(layerName).toLowerCase() === lower) found.add(index);
  }
  return found;
}

/** Whether some artwork or physical layer has the name (ignoring case). */
function isLayerName(name) {
  const lower = name.toLowerCase();
  return info().artworkLayers.some((layer) => layer.name.toLowerCase() === lower) ||
    [...board.layerNames.values()].some((layerName) => String(layerName).toLowerCase() === lower);
}

let unknownLayers = [];          // the words of the address's "layer=" that name no layer

/** Whether a word of "layer=" asks for no layer: "none" (where no layer has that name) or
 *  nothing, or "*none". */
function isNoLayer(word) {
  const raw = word.trim().toLowerCase();
  return raw === "" || raw === "*none" || (raw === "none" && !isLayerName("none"));
}

/** The layers that one word of "layer=" stands for. */
function layersOfWord(word) {
  const raw = word.trim();
  if (raw.startsWith("*")) {
    const special = raw.slice(1).toLowerCase();
    if (special === STRAY) return new Set([STRAY]);
    if (/^-?\d+$/.test(special) && board.layerNames.has(Number(special))) return new Set([Number(special)]);
    return new Set();
  }
  const name = decodeText(raw);
  if (isLayerName(name)) return layersNamed(name);
  if (name.toLowerCase() === STRAY) return new Set([STRAY]);
  if (/^-?\d+$/.test(name) && board.layerNames.has(Number(name))) return new Set([Number(name)]);
  return new Set();  // "none", "" and names of no layer
}

/** The words of "layer=" for the layers shown: each layer by its artwork layer's name, else by
 *  its own, else (when that name would bring back other layers too) by "*" and its index. */
function layerWords() {
  const words = [];
  const covered = new Set();
  for (const layer of info().artworkLayers) {
    if (layer.physical < 0) continue;
    covered.add(layer.physical);
    if (!layerShown(layer.physical)) continue;
    const named = layersNamed(layer.name);
    if (named.size === 1) words.push(encodeLayerName(layer.name));
    else if (board.layerNames.has(layer.physical)) words.push("*" + layer.physical);
  }
  for (const [index, name] of board.layerNames) {
    if (covered.has(index) || !layerShown(index)) continue;
    const named = layersNamed(String(name));
    words.push(named.size === 1 ? encodeLayerName(String(name)) : "*" + index);
  }
  if (board.strayShapes > 0 && !state.hiddenLayers.has(STRAY)) words.push(isLayerName(STRAY) ? "*" + STRAY : STRAY);
  if (words.length === 0) words.push(isLayerName("none") ? "*none" : "none");
  return words;
}

/** The state as a fragment: view=cx,cy,scale, side=bottom, layer=visible layers (only when
 *  some are off), pins=off, vias=off, diff=the classes of changes shown (on a page of two
 *  revisions, only when some are off), search=text, select=the selection (selectionWord), and,
 *  once chosen, panel=open|closed and theme=light|dark. */
function fragmentOf() {
  const parts = [];
  if (state.search.trim() !== "") parts.push("search=" + encodePart(state.search.trim()));
  if (state.hiddenLayers.size > 0) parts.push("layer=" + layerWords().join(","));
  if (state.mirrored) parts.push("side=bottom");
  if (!state.showPins) parts.push("pins=off");
  if (!state.showVias) parts.push("vias=off");
  const diff = comparing() ? diffWords() : null;
  if (diff) parts.push("diff=" + diff);
  if (selection) parts.push("select=" + selectionWord());
  if (state.panel) parts.push("panel=" + state.panel);
  if (state.theme) parts.push("theme=" + state.theme);
  const digits = (v) => Number(v.toPrecision(8)).toString();
  parts.push("view=" + [state.cx, state.cy, state.scale].map(digits).join(","));
  return parts.join("&");
}

// A moving view writes the address at most this often (browsers refuse a flood of changes to
// it); every other change, and the last of a move when the page is left, at once. A reload
// may take the address the page had before the last one was written as it was left, so the
// tab's session keeps the state too, at every change, beside the last two addresses written:
// a reload of either brings it back (see stateOfReload).
const FRAGMENT_EVERY_MS = 150;
let fragmentAt = -Infinity;      // when the address was last written
let fragmentBefore = "";         // the address written before fragmentWritten

function sessionKey() { return "quorbel-view:" + window.location.pathname; }

/** Keeps the state in the tab's session, with the addresses it is newer than or as new as. */
function keepInSession(text) {
  try {
    window.sessionStorage.setItem(sessionKey(),
      JSON.stringify({ addresses: [fragmentBefore, fragmentWritten], state: text }));
  } catch (error) {
    // No session storage (a page from disk in some browsers): the address alone keeps the state.
  }
}

/** On a reload of the address last written, the state kept after it; else the address. */
function stateOfReload() {
  const address = window.location.hash.replace(/^#/, "");
  try {
    const navigation = performance.getEntriesByType ? performance.getEntriesByType("navigation")[0] : null;
    if (!navigation || navigation.type !== "reload") return address;
    const kept = JSON.parse(window.sessionStorage.getItem(sessionKey()) || "null");
    if (kept && Array.isArray(kept.addresses) && kept.addresses.includes(address) &&
        typeof kept.state === "string") {
      return kept.state;
    }
  } catch (error) {
    // As the address has it.
  }
  return address;
}

/** Writes the state into the address now. */
function flushFragment() {
  window.clearTimeout(fragmentTimer);
  fragmentTimer = 0;
  fragmentAt = performance.now();
  const text = fragmentOf();
  if (text === fragmentWritten) return;
  fragmentBefore = fragmentWritten;
  fragmentWritten = text;
  keepInSession(text);
  try {
    window.history.replaceState(null, "", "#" + text);
  } catch (error) {
    // Some browsers refuse it for pages opened from disk; the state then stays unwritten.
  }
}

/** Writes the state of a moving view into the address: at once, unless it was written a moment
 *  ago; then once that moment has passed (or when the page is left, see flushFragment). */
function writeFragment() {
  keepInSession(fragmentOf());
  const since = performance.now() - fragmentAt;
  if (since >= FRAGMENT_EVERY_MS) {
    flushFragment();
  } else if (!fragmentTimer) {
    fragmentTimer = window.setTimeout(flushFragment, FRAGMENT_EVERY_MS - since);
  }
}

function readFragment(text) {
  const values = {};
  for (const part of text.split("&")) {
    if (!part) continue;
    const equals = part.indexOf("=");
    const key = equals < 0 ? part : part.slice(0, equals);
    let value = equals < 0 ? "" : part.slice(equals + 1);
    // The layers are a list whose names are each encoded: it is split before they are decoded.
    if (key !== "layer") value = decodeText(value);
    values[key] = value;
  }
  return values;
}

/** Sets the state from a fragment, by default the address's; true if it gave a view. */
function applyFragment(text) {
  fragmentWritten = fragmentBefore = window.location.hash.replace(/^#/, "");
  const values = readFragment(text === undefined ? fragmentWritten : text);
  state.mirrored = values.side === "bottom";
  state.showPins = values.pins !== "off";
  state.showVias = values.vias !== "off";
  applyDiffWords(values.diff);
  state.panel = values.panel === "open" || values.panel === "closed" ? values.panel : null;
  state.theme = values.theme === "light" || values.theme === "dark" ? values.theme : null;
  state.hiddenLayers = new Set();
  unknownLayers = [];
  if (values.layer !== undefined) {
    const shown = new Set();
    for (const word of values.layer.split(",")) {
      const named = layersOfWord(word);
      for (const index of named) shown.add(index);
      if (named.size === 0 && !isNoLayer(word)) unknownLayers.push(decodeText(word.trim()));
    }
    for (const index of board.layerNames.keys()) if (!shown.has(index)) state.hiddenLayers.add(index);
    if (!shown.has(STRAY)) state.hiddenLayers.add(STRAY);
  }
  const search = values.search || "";
  document.getElementById("search").value = search;
  runSearch(search);
  const chosen = values.select ? selectionOfWord(values.select) : null;
  if (chosen) selectItem(chosen, false); else if (selection) clearSelection(true);
  const view = (values.view || "").split(",").map(Number);
  if (view.length === 3 && view.every(Number.isFinite) && view[2] > 0) {
    state.cx = view[0];
    state.cy = view[1];
    state.scale = view[2];
    return true;
  }
  return false;
}
