// quorbel-view, the board page's script, part 6 of 7: the comparison of two revisions, on a
// page written with --against. Each terminal of the new revision has its class (added, moved,
// changed, unchanged) and its change bits in "terminal-diff"; the old values of the moved and
// changed ones, then those of the removed old terminals, are rows of "old-xy", "old-boxes" and
// "old-ints" (src/view/view_compare_page.h). The changes are drawn on tiles of their own over
// the dimmed board, each class in its colour, a removed terminal as a ghost at its old place and
// a moved one with a line to its old place; the panel has a switch per class and the list of
// the changes, grouped by component (vias by net), which the keys n and N step through.

// ---------------------------------------------------------------- the comparison's data
const DIFF = "diff";             // the kind of the tiles that draw the changes
const C_UNCHANGED = 0;
const C_ADDED = 1;
const C_MOVED = 2;
const C_CHANGED = 3;
const C_REMOVED = 4;             // no class of a new terminal: an old terminal without a new one
const OLD_INTS = 7;              // numbers per row of "old-ints", in this order:
const O_ROTATION = 0;
const O_SIDE = 1;
const O_RANGE = 2;
const O_PAD = 3;
const O_COMPONENT = 4;
const O_PIN = 5;
const O_NET = 6;
const CHANGE_BITS = [[1, "pad"], [2, "pad shapes"], [4, "covered box"], [8, "layers"]];
// The classes as the panel, the address ("diff=") and the list name them, with their colours.
const DIFF_CLASSES = [
  { word: "added", code: C_ADDED, colour: "#2fd15a", title: "Added" },
  { word: "removed", code: C_REMOVED, colour: "#ff3b6b", title: "Removed (ghost at the old place)" },
  { word: "moved", code: C_MOVED, colour: "#3cc8ff", title: "Moved (line to the old place)" },
  { word: "changed", code: C_CHANGED, colour: "#ffa41b", title: "Changed in place" },
  { word: "unchanged", code: C_UNCHANGED, colour: null, title: "Unchanged (dimmed)" },
];
const DIFF_WORDS = DIFF_CLASSES.map((c) => c.word);
const DIFF_LEAST_PIXELS = 3;     // least size on screen of a change drawn from afar
let diffSetting = 0;             // bumped whenever the changes' tiles would show something else

function classOf(code) { return DIFF_CLASSES.find((c) => c.code === code); }

/** Reads the comparison's arrays into b.compare, for a page of two revisions. */
function readCompare(b, arrays) {
  const given = b.info.compare;
  if (!given || typeof given !== "object") return;
  const code = readArray(arrays, "terminal-diff", b.info.terminals);
  const oldXY = readArray(arrays, "old-xy");
  const oldBoxes = readArray(arrays, "old-boxes");
  const oldInts = readArray(arrays, "old-ints");
  const rows = Math.min(oldXY.length >> 1, oldBoxes.length >> 2, Math.floor(oldInts.length / OLD_INTS));
  b.compare = { given: given, code: code, oldXY: oldXY, oldBoxes: oldBoxes, oldInts: oldInts, rows: rows };
}

/** What is derived once from the comparison: per new terminal its row of old values, the rows
 *  of the removed, the counts, the old ranges, and the changes to draw by place. */
function prepareCompare(b) {
  const c = b.compare;
  if (!c) return;
  const count = b.count;
  const rowOf = c.rowOf = new Int32Array(count).fill(-1);
  const counts = c.counts = [0, 0, 0, 0, 0];
  // One pass over the terminals, the only one: the changes are few, listed for what follows.
  const code = c.code, rows = c.rows, coded = Math.min(count, code.length);
  const changed = [];
  let row = 0;
  for (let i = 0; i < coded; i++) {
    const kind = code[i] & 3;
    if (kind === C_UNCHANGED) continue;
    changed.push(i);
    if (kind !== C_ADDED && row < rows) rowOf[i] = row++;
  }
  for (const i of changed) counts[code[i] & 3]++;
  counts[C_UNCHANGED] = count - changed.length;
  c.changed = Int32Array.from(changed);
  c.firstRemoved = row;
  c.counts[C_REMOVED] = Math.max(0, c.rows - row);
  c.oldRanges = (Array.isArray(c.given.oldRanges) ? c.given.oldRanges : []).map((r) => ({
    first: r[0], last: r[1], kind: PALETTES[r[2]] ? r[2] : "unknown",
  }));
  c.names = Array.isArray(c.given.names) ? c.given.names : [];
  buildDiffItems(b);
}

/** The class of new terminal i. */
function diffClass(i) {
  const c = board.compare;
  return i < c.code.length ? c.code[i] & 3 : C_UNCHANGED;
}

/** The changes to draw, each with the box on the board that its drawing covers (a moved one's
 *  spans its old place too), put in a coarse grid by those boxes; one that spans many cells is
 *  looked at by every tile. */
function buildDiffItems(b) {
  const c = b.compare;
  const kinds = [], refs = [], boxes = [];
  const xy = b.xy, pb = b.placementBoxes;
  for (const i of c.changed) {
    const kind = c.code[i] & 3;
    if (!b.drawable[i]) continue;
    const p = b.placement[i];
    const x = xy[2 * i], y = xy[2 * i + 1];
    let x0 = Math.min(x, x + pb[4 * p]), y0 = Math.min(y, y + pb[4 * p + 1]);
    let x1 = Math.max(x, x + pb[4 * p + 2]), y1 = Math.max(y, y + pb[4 * p + 3]);
    const row = c.rowOf[i];
    if (kind === C_MOVED && row >= 0 && oldDrawable(c, row)) {
      const o = oldBox(c, row);
      x0 = Math.min(x0, o[0]); y0 = Math.min(y0, o[1]); x1 = Math.max(x1, o[2]); y1 = Math.max(y1, o[3]);
    }
    kinds.push(kind);
    refs.push(i);
    boxes.push(x0, y0, x1, y1);
  }
  for (let row = c.firstRemoved; row < c.rows; row++) {
    if (!oldDrawable(c, row)) continue;
    kinds.push(C_REMOVED);
    refs.push(row);
    boxes.push(...oldBox(c, row));
  }
  const n = kinds.length;
  const items = c.items = { kind: Uint8Array.from(kinds), ref: Int32Array.from(refs), box: Float64Array.from(boxes) };
  let gx0 = b.bounds[0], gy0 = b.bounds[1], gx1 = b.bounds[2], gy1 = b.bounds[3];
  for (let k = 0; k < n; k++) {
    gx0 = Math.min(gx0, boxes[4 * k]); gy0 = Math.min(gy0, boxes[4 * k + 1]);
    gx1 = Math.max(gx1, boxes[4 * k + 2]); gy1 = Math.max(gy1, boxes[4 * k + 3]);
  }
  const side = Math.max(1, Math.min(256, Math.round(Math.sqrt(n / 4))));
  const grid = items.grid = {
    x0: gx0, y0: gy0, columns: side, rows: side,
    cellWidth: Math.max(gx1 - gx0, 1e-9) / side, cellHeight: Math.max(gy1 - gy0, 1e-9) / side,
  };
  const span = new Int32Array(4 * n);
  const start = new Int32Array(side * side + 1);
  const wide = [];
  for (let k = 0; k < n; k++) {
    const c0 = gridColumn(grid, boxes[4 * k]), c1 = gridColumn(grid, boxes[4 * k + 2]);
    const r0 = gridRow(grid, boxes[4 * k + 1]), r1 = gridRow(grid, boxes[4 * k + 3]);
    span.set([c0, c1, r0, r1], 4 * k);
    if ((c1 - c0 + 1) * (r1 - r0 + 1) > 16) {
      wide.push(k);
      continue;
    }
    for (let r = r0; r <= r1; r++) for (let col = c0; col <= c1; col++) start[r * side + col + 1]++;
  }
  for (let cell = 0; cell < side * side; cell++) start[cell + 1] += start[cell];
  const fill = start.slice(0, side * side);
  const list = new Int32Array(start[side * side]);
  for (let k = 0; k < n; k++) {
    const [c0, c1, r0, r1] = span.subarray(4 * k, 4 * k + 4);
    if ((c1 - c0 + 1) * (r1 - r0 + 1) > 16) continue;
    for (let r = r0; r <= r1; r++) for (let col = c0; col <= c1; col++) list[fill[r * side + col]++] = k;
  }
  grid.cellStart = start;
  grid.cellItems = list;
  grid.wide = Int32Array.from(wide);
  items.stamp = new Int32Array(n);
  items.stamped = 0;
}

function oldDrawable(c, row) {
  const x = c.oldXY[2 * row], y = c.oldXY[2 * row + 1];
  return drawable(x) && drawable(y) && [0, 1, 2, 3].every((k) => drawable(c.oldBoxes[4 * row + k]));
}

/** The old covered box of a row on the board: [x0, y0, x1, y1], its place within it. */
function oldBox(c, row) {
  const x = c.oldXY[2 * row], y = c.oldXY[2 * row + 1], box = c.oldBoxes;
  return [Math.min(x, x + box[4 * row]), Math.min(y, y + box[4 * row + 1]),
    Math.max(x, x + box[4 * row + 2]), Math.max(y, y + box[4 * row + 3])];
}

// ---------------------------------------------------------------- what is shown
/** Whether the page compares two revisions. */
function comparing() { return !!(board && board.compare); }

/** Whether the class (its word) is switched on. */
function diffOn(word) { return !state.diffHidden.has(word); }

/** Whether the board shows the changes over its dimmed rest: some class is switched on. */
function diffShown() {
  return comparing() && DIFF_WORDS.some((word) => word !== "unchanged" && diffOn(word));
}

/** The share of the background laid over the board under the changes: the unchanged terminals
 *  dimmed, or hidden when switched off. */
function diffVeil() { return diffOn("unchanged") ? 1 - DIM_SHARE : 1; }

/** The classes switched on changed: the changes' tiles are drawn anew. */
function diffChanged() {
  diffSetting++;
  for (const [key, tile] of tileCache) if (tile.found === DIFF) tileCache.delete(key);
  requestDraw();
}

// ---------------------------------------------------------------- the changes' tiles
/** Starts drawing a tile of changes: the changes whose boxes may touch it, removed ghosts first,
 *  then the moved, changed and added on top. */
function startDiffTile(tile) {
  const b = board;
  const items = b.compare.items;
  const sL = levelScale(tile.level);
  const mx = state.mirrored ? -sL : sL;
  const t = { s: sL, mx: mx, ox: -tile.col * TILE, oy: -tile.row * TILE };
  const margin = (DIFF_LEAST_PIXELS + MARK_PIXELS + 2) / sL;
  const xa = tile.col * TILE / mx, xb = (tile.col + 1) * TILE / mx;
  const x0 = Math.min(xa, xb) - margin, x1 = Math.max(xa, xb) + margin;
  const y0 = -(tile.row + 1) * TILE / sL - margin, y1 = -tile.row * TILE / sL + margin;
  const grid = items.grid;
  const found = [];
  const stamp = ++items.stamped;
  const take = (k) => {
    if (items.stamp[k] === stamp) return;
    items.stamp[k] = stamp;
    const box = items.box;
    if (box[4 * k + 2] < x0 || box[4 * k] > x1 || box[4 * k + 3] < y0 || box[4 * k + 1] > y1) return;
    found.push(k);
  };
  if (items.kind.length > 0 && x1 >= grid.x0 && y1 >= grid.y0 &&
      x0 <= grid.x0 + grid.columns * grid.cellWidth && y0 <= grid.y0 + grid.rows * grid.cellHeight) {
    const c0 = gridColumn(grid, x0), c1 = gridColumn(grid, x1);
    const r0 = gridRow(grid, y0), r1 = gridRow(grid, y1);
    for (let r = r0; r <= r1; r++) {
      for (let c = c0; c <= c1; c++) {
        const cell = r * grid.columns + c;
        for (let k = grid.cellStart[cell]; k < grid.cellStart[cell + 1]; k++) take(grid.cellItems[k]);
      }
    }
  }
  for (const k of grid.wide) take(k);
  if (found.length === 0) {
    tile.done = true;
    return;
  }
  const rank = [2, 4, 3, 1, 0];  // per class: its place in the drawing order (removed first)
  found.sort((a, c) => rank[items.kind[c]] - rank[items.kind[a]] || a - c);
  // Changes are few beside the board's terminals: each is drawn on the tile's canvas, the small
  // ones as whole-pixel rectangles, without a tile of pixels to fill and clear.
  tile.job = { t: t, items: found, k: 0, any: false, shown: DIFF_CLASSES.map(() => false),
    boxes: [[], [], [], [], []], shapes: [[], [], [], [], []], outlines: [], lines: [] };
  for (const entry of DIFF_CLASSES) tile.job.shown[entry.code] = diffOn(entry.word);
  tile.job.oldRangeShown = oldRangesShown();
}

/** Per old layer range, whether the layer switches show it: as a terminal without shapes, while
 *  a layer of its range shows (any, for a through range; for a range of no known layer, while
 *  the layers the tech file lacks show). */
function oldRangesShown() {
  const shownLayers = [...board.layerNames.keys()].filter((index) => layerShown(index));
  return board.compare.oldRanges.map((range) => {
    if (range.kind === "unknown") return !state.hiddenLayers.has(STRAY);
    if (range.kind === "through") return shownLayers.length > 0;
    return shownLayers.some((index) => index >= range.first && index <= range.last);
  });
}

/** Whether a change of a class is drawn: its class switched on, and a new terminal's placement
 *  shown by the layer and kind switches; a removed one's old layer range by the layer switches
 *  (its pad's shapes are not on the page) and its kind by the pin and via switches. */
function diffItemShown(kind, ref, job) {
  const b = board;
  if (!job.shown[kind]) return false;
  if (kind !== C_REMOVED) return placementShown[b.placement[ref]] === 1;
  const ints = b.compare.oldInts;
  if (!job.oldRangeShown[ints[ref * OLD_INTS + O_RANGE]]) return false;
  const via = ints[ref * OLD_INTS + O_COMPONENT] < 0 && ints[ref * OLD_INTS + O_PIN] < 0;
  return via ? state.showVias : state.showPins;
}

/** Goes on drawing a tile of changes until it is done (true) or the deadline has passed. */
function drawDiffTile(tile, deadline) {
  const job = tile.job;
  const b = board;
  const c = b.compare;
  const items = c.items;
  const t = job.t;
  const box = [0, 0, 0, 0];
  for (let n = job.k; n < job.items.length; n++) {
    if ((n & 255) === 0 && n > job.k && performance.now() > deadline) {
      job.k = n;
      return false;
    }
    const k = job.items[n];
    const kind = items.kind[k], ref = items.ref[k];
    if (!diffItemShown(kind, ref, job)) continue;
    if (kind === C_REMOVED) {
      oldScreenBox(t, ref, box);
      if (outside(box)) continue;
      job.any = true;
      if (!leastBox(box, job.boxes[kind])) job.outlines.push(kind, box[0], box[1], box[2], box[3]);
      continue;
    }
    screenBox(t, ref, box);
    const row = c.rowOf[ref];
    if (kind === C_MOVED && row >= 0 && oldDrawable(c, row)) {
      const sx = t.ox + t.mx * b.xy[2 * ref], sy = t.oy - t.s * b.xy[2 * ref + 1];
      const ox = t.ox + t.mx * c.oldXY[2 * row], oy = t.oy - t.s * c.oldXY[2 * row + 1];
      job.lines.push(sx, sy, ox, oy);
      const old = oldScreenBox(t, row, [0, 0, 0, 0]);
      if (old[2] - old[0] >= DETAIL_PIXELS || old[3] - old[1] >= DETAIL_PIXELS) job.outlines.push(kind, ...old);
      job.any = true;
    }
    if (outside(box)) continue;
    job.any = true;
    const width = box[2] - box[0], height = box[3] - box[1];
    if (!leastBox(box, job.boxes[kind])) job.shapes[kind].push(ref);
  }
  finishDiffTile(tile);
  return true;
}

function outside(box) {
  const edge = DIFF_LEAST_PIXELS + MARK_PIXELS;
  return box[2] < -edge || box[0] > TILE + edge || box[3] < -edge || box[1] > TILE + edge;
}

/** A box too small on screen to show more, put in `rects` as whole pixels at least
 *  DIFF_LEAST_PIXELS across around its middle (x, y, width, height), so that no change vanishes
 *  from afar. False, putting nothing, for a larger box. */
function leastBox(box, rects) {
  if (box[2] - box[0] >= DETAIL_PIXELS || box[3] - box[1] >= DETAIL_PIXELS) return false;
  const half = DIFF_LEAST_PIXELS / 2;
  const cx = (box[0] + box[2]) / 2, cy = (box[1] + box[3]) / 2;
  const x0 = Math.floor(Math.min(box[0], cx - half)), y0 = Math.floor(Math.min(box[1], cy - half));
  rects.push(x0, y0, Math.max(DIFF_LEAST_PIXELS, Math.ceil(box[2]) - x0), Math.max(DIFF_LEAST_PIXELS, Math.ceil(box[3]) - y0));
  return true;
}

/** The screen box of the old place of a row, [left, top, right, bottom]. */
function oldScreenBox(t, row, out) {
  const o = oldBox(board.compare, row);
  const xa = t.ox + t.mx * o[0], xb = t.ox + t.mx * o[2];
  out[0] = Math.min(xa, xb);
  out[2] = Math.max(xa, xb);
  out[1] = t.oy - t.s * o[3];
  out[3] = t.oy - t.s * o[1];
  return out;
}

/** Fills the rectangles (x, y, width, height) of a class in its colour. */
function fillBoxes(ctx, rects, kind) {
  if (rects.length === 0) return;
  ctx.fillStyle = classOf(kind).colour;
  for (let k = 0; k < rects.length; k += 4) ctx.fillRect(rects[k], rects[k + 1], rects[k + 2], rects[k + 3]);
}

/** Puts a drawn tile of changes on its canvas: the removed ones, the moved ones' lines and old
 *  places, then the changed, moved and added pads on top. */
function finishDiffTile(tile) {
  const job = tile.job;
  tile.job = null;
  tile.done = true;
  if (!job.any) return;
  const picture = typeof OffscreenCanvas === "function" ? new OffscreenCanvas(TILE, TILE)
    : Object.assign(document.createElement("canvas"), { width: TILE, height: TILE });
  const ctx = picture.getContext("2d");
  fillBoxes(ctx, job.boxes[C_REMOVED], C_REMOVED);
  const r = ratio();
  if (job.lines.length > 0) {
    ctx.beginPath();
    for (let k = 0; k < job.lines.length; k += 4) {
      ctx.moveTo(job.lines[k], job.lines[k + 1]);
      ctx.lineTo(job.lines[k + 2], job.lines[k + 3]);
    }
    ctx.strokeStyle = classOf(C_MOVED).colour;
    ctx.lineWidth = 1.5 * r;
    ctx.stroke();
  }
  for (const kind of [C_REMOVED, C_MOVED]) {
    const colour = classOf(kind).colour;
    ctx.beginPath();
    let any = false;
    for (let k = 0; k < job.outlines.length; k += 5) {
      if (job.outlines[k] !== kind) continue;
      const [x0, y0, x1, y1] = job.outlines.slice(k + 1, k + 5);
      ctx.rect(x0, y0, Math.max(x1 - x0, 1), Math.max(y1 - y0, 1));
      any = true;
    }
    if (!any) continue;
    if (kind === C_REMOVED) {
      ctx.globalAlpha = 0.3;
      ctx.fillStyle = colour;
      ctx.fill();
      ctx.globalAlpha = 1;
    }
    ctx.setLineDash([4 * r, 3 * r]);
    ctx.strokeStyle = colour;
    ctx.lineWidth = 1.5 * r;
    ctx.stroke();
    ctx.setLineDash([]);
  }
  for (const kind of [C_CHANGED, C_MOVED, C_ADDED]) {
    fillBoxes(ctx, job.boxes[kind], kind);
    if (job.shapes[kind].length > 0) drawShapes(ctx, job.t, job.shapes[kind], classOf(kind).colour);
  }
  tile.canvas = picture;
}

/** Draws the changes over the board, dimmed (or hidden) under them. */
function drawDiffLayer(ctx, t, tiles, level) {
  ctx.globalAlpha = diffVeil();
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  ctx.globalAlpha = 1;
  return drawLayer(ctx, t, tiles, DIFF, level);
}

// ---------------------------------------------------------------- the details
/** A row's old place, turn and side, layers and pad, as rows of label and value. */
function oldValues(row) {
  const c = board.compare;
  const ints = c.oldInts, base = row * OLD_INTS;
  const values = {
    Position: formatNumber(c.oldXY[2 * row]) + ", " + formatNumber(c.oldXY[2 * row + 1]) + " " + info().units,
    Placement: ints[base + O_ROTATION] + "°, side " + ints[base + O_SIDE] + (ints[base + O_SIDE] === 2 ? " (mirrored)" : ""),
    Layers: rangeText(c.oldRanges[ints[base + O_RANGE]]),
    Pad: c.names[ints[base + O_PAD]] !== undefined ? c.names[ints[base + O_PAD]] : "unknown",
    Box: boxText(c.oldBoxes, row),
  };
  return values;
}

function boxText(boxes, p) {
  return [0, 1, 2, 3].map((k) => formatNumber(boxes[4 * p + k])).join(", ");
}

/** The new values of terminal i, as oldValues has them. */
function newValues(i) {
  const b = board;
  const p = b.placement[i];
  const base = p * PLACEMENT_INTS;
  return {
    Position: formatNumber(b.xy[2 * i]) + ", " + formatNumber(b.xy[2 * i + 1]) + " " + info().units,
    Placement: b.placementInts[base + P_ROTATION] + "°, side " + b.placementInts[base + P_SIDE] +
      (b.placementInts[base + P_SIDE] === 2 ? " (mirrored)" : ""),
    Layers: rangeText(b.ranges[b.placementRange[p]]),
    Pad: info().pads ? info().pads[b.placementInts[base + P_PAD]] : "",
    Box: boxText(b.placementBoxes, p),
  };
}

/** What became of terminal i, in words: "moved", "changed: pad, covered box", ... */
function changeText(i) {
  const kind = diffClass(i);
  const word = classOf(kind).word;
  if (kind !== C_CHANGED) return word;
  const bits = board.compare.code[i] >> 2;
  return word + ": " + CHANGE_BITS.filter(([bit]) => bits & bit).map(([, name]) => name).join(", ");
}

/** The old and new values side by side, as HTML: for a moved or changed terminal, its old row
 *  beside its new values; for a removed one, its old values alone. */
function compareTable(i, row) {
  const old = row >= 0 ? oldValues(row) : null;
  const now = i >= 0 ? newValues(i) : null;
  const labels = Object.keys(old || now);
  const cell = (values, label) => "<td>" + (values ? escapeHtml(values[label]) : "—") + "</td>";
  return "<table class=\"compare\"><tr><th></th><th>Old</th><th>New</th></tr>" +
    labels.map((label) => {
      const differs = old && now && old[label] !== now[label];
      return "<tr" + (differs ? " class=\"differs\"" : "") + "><th>" + escapeHtml(label) + "</th>" +
        cell(old, label) + cell(now, label) + "</tr>";
    }).join("") + "</table>";
}

/** A removed terminal's title and details. */
function describeRemoved(row) {
  const c = board.compare;
  const ints = c.oldInts, base = row * OLD_INTS;
  const name = (k) => (k >= 0 && k < c.names.length ? c.names[k] : null);
  const component = name(ints[base + O_COMPONENT]), pin = name(ints[base + O_PIN]), net = name(ints[base + O_NET]);
  const title = component !== null || pin !== null ? "Removed pin " + (component !== null ? component + "." : "") + (pin || "")
    : "Removed via";
  return { title: title, rows: [["Net", net !== null ? net : "none in the design"], ["Change", "removed"]] };
}

// ---------------------------------------------------------------- the list of changes
/** The changes as the list has them: { group, label, kind, terminal (new; -1), row (old; -1) },
 *  grouped by component (vias by net), in the order of the names; made once. */
let changeEntries = null;
let changeList = null;
let changeRows = null;           // per list row: -1 - group (a heading) or an entry's number
let changeGroups = [];

function buildChanges() {
  if (changeEntries) return changeEntries;
  needNames();
  const b = board;
  const c = b.compare;
  const data = info();
  const entries = [];
  for (const i of c.changed) {
    const kind = diffClass(i);
    const component = b.component[i] >= 0 ? data.components[b.component[i]] : null;
    const net = b.net[i] >= 0 ? data.nets[b.net[i]] : null;
    const pin = b.pin[i] >= 0 ? data.pinNames[b.pin[i]] : "";
    entries.push(component !== null
      ? { group: component, via: false, name: pin, kind: kind, terminal: i, row: c.rowOf[i] }
      : { group: net, via: true, name: formatNumber(b.xy[2 * i]) + ", " + formatNumber(b.xy[2 * i + 1]), kind: kind,
        terminal: i, row: c.rowOf[i] });
  }
  const ints = c.oldInts;
  for (let row = c.firstRemoved; row < c.rows; row++) {
    const base = row * OLD_INTS;
    const name = (k) => (k >= 0 && k < c.names.length ? c.names[k] : null);
    const component = name(ints[base + O_COMPONENT]);
    const via = component === null && ints[base + O_PIN] < 0;
    entries.push({ group: via ? name(ints[base + O_NET]) : component, via: via,
      name: via ? formatNumber(c.oldXY[2 * row]) + ", " + formatNumber(c.oldXY[2 * row + 1]) : name(ints[base + O_PIN]) || "",
      kind: C_REMOVED, terminal: -1, row: row });
  }
  const collator = new Intl.Collator("en", { numeric: true, sensitivity: "base" });
  const groupName = (e) => (e.via ? "net " + (e.group === null ? "(none)" : e.group) : e.group);
  for (const e of entries) e.title = groupName(e);
  entries.sort((a, e) => (a.via - e.via) || collator.compare(a.title, e.title) || collator.compare(a.name, e.name) ||
    (a.kind === C_REMOVED) - (e.kind === C_REMOVED) || a.terminal - e.terminal || a.row - e.row);
  changeEntries = entries;
  changeRows = [];
  changeGroups = [];
  for (let k = 0; k < entries.length; k++) {
    if (k === 0 || entries[k].title !== entries[k - 1].title || entries[k].via !== entries[k - 1].via) {
      changeGroups.push({ title: entries[k].title, count: 0 });
      changeRows.push(-changeGroups.length);
    }
    changeGroups[changeGroups.length - 1].count++;
    changeRows.push(k);
  }
  return entries;
}

/** The comparison in words, for the print's title and a screen reader: the older revision and
 *  the classes shown with their counts. */
function compareText() {
  const c = board.compare;
  const shown = DIFF_CLASSES.filter((entry) => entry.code !== C_UNCHANGED && diffOn(entry.word));
  return "changes against " + String(c.given.against || "the old revision") + ": " +
    (shown.length === 0 ? "none shown" : shown.map((entry) => c.counts[entry.code] + " " + entry.word).join(", "));
}

/** Shows the list of changes in the panel, made when first needed. */
function showChanges() {
  if (changeList) return;
  buildChanges();
  changeList = rowList(document.getElementById("change-list"), function (k, row) {
    const at = changeRows[k];
    if (at < 0) {
      const group = changeGroups[-1 - at];
      row.classList.add("heading");
      row.textContent = group.title + " (" + group.count.toLocaleString("en-US") + ")";
      return;
    }
    const entry = changeEntries[at];
    const name = document.createElement("span");
    name.className = "name";
    name.textContent = entry.via ? "via " + entry.name : entry.title + "." + entry.name;
    const word = document.createElement("span");
    word.className = "count diff-" + classOf(entry.kind).word;
    word.textContent = classOf(entry.kind).word;
    row.title = entry.kind === C_REMOVED ? "removed" : changeText(entry.terminal);
    row.append(swatch(classOf(entry.kind).colour || null, "diff"), name, word);
    row.dataset.change = String(at);
  }, function (k) {
    if (changeRows[k] >= 0) chooseChange(changeRows[k]);
  });
  changeList.active = -1;
  changeList.setCount(changeRows.length);
}

/** Selects a change and puts it in view: a new terminal, or a removed one at its old place. */
function chooseChange(at) {
  const entry = changeEntries[at];
  if (!entry) return;
  const k = changeRows.indexOf(at);
  if (k >= 0) changeList.activate(k);
  if (entry.terminal >= 0) selectItem({ kind: "terminal", index: entry.terminal, whole: false, change: true }, false);
  else selectItem({ kind: "removed", index: entry.row }, false);
  zoomToChange(entry);
  viewChanged();
  drawOverlay();
}

/** Puts a change in the middle of the view, large enough to see, a moved one with its old
 *  place. */
function zoomToChange(entry) {
  const b = board;
  const c = b.compare;
  const boxes = [];
  if (entry.terminal >= 0) {
    const i = entry.terminal;
    const p = b.placement[i];
    const x = b.xy[2 * i], y = b.xy[2 * i + 1], pb = b.placementBoxes;
    boxes.push([Math.min(x, x + pb[4 * p]), Math.min(y, y + pb[4 * p + 1]), Math.max(x, x + pb[4 * p + 2]),
      Math.max(y, y + pb[4 * p + 3])]);
  }
  if (entry.row >= 0 && (entry.terminal < 0 || diffClass(entry.terminal) === C_MOVED) && oldDrawable(c, entry.row)) {
    boxes.push(oldBox(c, entry.row));
  }
  if (boxes.length === 0) return;
  let [x0, y0, x1, y1] = boxes[0];
  for (const box of boxes) {
    x0 = Math.min(x0, box[0]); y0 = Math.min(y0, box[1]); x1 = Math.max(x1, box[2]); y1 = Math.max(y1, box[3]);
  }
  const size = Math.max(x1 - x0, y1 - y0, 1e-9);
  const least = Math.max(4 * size, 160 / Math.max(state.scale, 1e-12));
  const cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  const half = [Math.max(x1 - x0, least) / 2 * 1.2, Math.max(y1 - y0, least) / 2 * 1.2];
  // Never farther out than the view was, unless the change needs it.
  const keep = state.scale;
  fitRect(cx - half[0], cy - half[1], cx + half[0], cy + half[1], 0.1);
  if (state.scale > keep && (x1 - x0) * keep < stage.clientWidth / 2 && (y1 - y0) * keep < stage.clientHeight / 2 &&
      size * keep >= 24) {
    state.scale = keep;
  }
}

/** Steps to the next (or the previous) change of the list, after the one selected. */
function stepChange(forward) {
  if (!comparing()) return;
  showChanges();
  if (changeEntries.length === 0) {
    announce("No changes");
    return;
  }
  // From the change selected (from the list, the board or the address), else from the list's
  // active entry.
  let from = -1;
  if (selection && selection.kind === "removed") {
    from = changeEntries.findIndex((entry) => entry.terminal < 0 && entry.row === selection.index);
  } else if (selection && selection.kind === "terminal") {
    from = changeEntries.findIndex((entry) => entry.terminal === selection.index);
  }
  if (from < 0 && changeList.active >= 0 && changeRows[changeList.active] >= 0) from = changeRows[changeList.active];
  const at = from < 0 ? (forward ? 0 : changeEntries.length - 1)
    : (from + (forward ? 1 : -1) + changeEntries.length) % changeEntries.length;
  chooseChange(at);
}

// ---------------------------------------------------------------- the panel's switches
/** The comparison's section of the panel: what was compared, a switch with its count per class,
 *  and the list. */
function buildComparePanel() {
  const section = document.getElementById("compare");
  if (!section) return;
  section.hidden = !comparing();
  if (!comparing()) return;
  const c = board.compare;
  document.getElementById("compare-against").textContent = "against " + String(c.given.against || "the old revision");
  const list = document.getElementById("compare-classes");
  list.textContent = "";
  diffSwitches = [];
  for (const entry of DIFF_CLASSES) {
    const item = switchItem(list, entry.title, c.counts[entry.code], diffOn(entry.word),
      swatch(entry.colour, entry.colour ? "diff" : "unchanged"), (on) => setDiffClass(entry.word, on));
    item.item.dataset.diff = entry.word;
    diffSwitches.push({ box: item.box, item: item.item, word: entry.word });
  }
}

let diffSwitches = [];

function refreshDiffSwitches() {
  for (const entry of diffSwitches) {
    entry.box.checked = diffOn(entry.word);
    entry.item.classList.toggle("off", !entry.box.checked);
  }
}

function setDiffClass(word, on) {
  if (on) state.diffHidden.delete(word); else state.diffHidden.add(word);
  diffChanged();
  refreshDiffSwitches();
  flushFragment();
}

/** "diff=" in the address: the classes shown, when not all are; "none" for none. */
function diffWords() {
  const shown = DIFF_WORDS.filter((word) => diffOn(word));
  return shown.length === DIFF_WORDS.length ? null : shown.length === 0 ? "none" : shown.join(",");
}

/** Sets the classes shown from the address's "diff=" (undefined: all). */
function applyDiffWords(text) {
  state.diffHidden = new Set();
  if (text === undefined) return;
  const shown = new Set(text.split(",").map((word) => word.trim().toLowerCase()));
  for (const word of DIFF_WORDS) if (!shown.has(word)) state.diffHidden.add(word);
}

function setupCompare() {
  buildComparePanel();
  if (!comparing()) return;
  // The list, open from the start, is made once the names are read (prepareNames), after the
  // board is drawn; opened later, at once.
  const section = document.getElementById("change-section");
  section.addEventListener("toggle", function () {
    if (section.open) showChanges();
  });
}
