// quorbel-view, the board page's script, part 2 of 4: what is shown and drawing it. The board
// is drawn on a canvas to scale in its units with y up: terminals small on screen as boxes of
// pixels, larger ones as their pads' shapes, found ones on top; hovering picks a terminal
// through the spatial grid.

// ---------------------------------------------------------------- what is shown
const state = {
  cx: 0, cy: 0, scale: 1,       // board point at the centre of the canvas; CSS pixels per unit
  mirrored: false,              // the bottom view: x runs right to left
  hiddenLayers: new Set(),      // physical layer indexes switched off; "stray" for layers the tech file lacks
  showPins: true,
  showVias: true,
  search: "",
};
const STRAY = "stray";
let placementShown = null;      // per placement: some shape of it is on a shown layer
let shapeShown = null;          // per placed shape: its layer is shown
let found = null;               // per terminal: found by the search (null: no search)
let foundCount = 0;
let rangeRank = null;           // per range: its place in the drawing order of the current side

function layerShown(index) {
  return board.layerNames.has(index) ? !state.hiddenLayers.has(index) : !state.hiddenLayers.has(STRAY);
}

/** Which shapes and placements the layer switches leave; and the drawing order of the ranges:
 *  those farthest from the viewer first, so the near side's pads lie on top. */
function updateShown() {
  const b = board;
  shapeShown = new Uint8Array(b.shapeCount);
  for (let k = 0; k < b.shapeCount; k++) shapeShown[k] = layerShown(b.shapeInts[k * SHAPE_INTS + 1]) ? 1 : 0;
  placementShown = new Uint8Array(b.placements);
  const shownLayers = [...b.layerNames.keys()].filter((index) => layerShown(index));
  for (let p = 0; p < b.placements; p++) {
    const base = p * PLACEMENT_INTS;
    const first = b.placementInts[base + P_FIRST_SHAPE];
    const count = b.placementInts[base + P_SHAPE_COUNT];
    let shown = false;
    if (count > 0) {
      for (let k = first; k < first + count && !shown; k++) shown = shapeShown[k] === 1;
    } else {
      // A terminal without shapes shows while a layer of its range shows.
      const range = b.ranges[b.placementRange[p]];
      if (!range || range.kind === "unknown") shown = !state.hiddenLayers.has(STRAY);
      else if (range.kind === "through") shown = shownLayers.length > 0;
      else shown = shownLayers.some((index) => index >= range.first && index <= range.last);
    }
    const kindShown = b.placementIsVia[p] ? state.showVias : state.showPins;
    placementShown[p] = shown && kindShown ? 1 : 0;
  }
  const depth = (r) => {
    if (r.kind === "unknown") return -2;
    if (r.kind === "through") return -1;
    return state.mirrored ? r.first : 1e9 - r.last;
  };
  const order = b.ranges.slice().sort((a, c) => depth(a) - depth(c) || a.index - c.index);
  rangeRank = new Int32Array(b.ranges.length + 1);
  order.forEach((r, rank) => { rangeRank[r.index] = rank; });
  b.rangeOrder = order;
}

// ---------------------------------------------------------------- canvas and transform
const stage = document.getElementById("stage");
const canvas = document.getElementById("board");
const overlay = document.getElementById("overlay");
const context = canvas.getContext("2d", { alpha: false });
const overlayContext = overlay.getContext("2d");
let image = null;
let pixels = null;

/** Device pixels per CSS pixel. */
function ratio() { return window.devicePixelRatio || 1; }

function fitCanvas() {
  const width = Math.max(1, Math.round(stage.clientWidth * ratio()));
  const height = Math.max(1, Math.round(stage.clientHeight * ratio()));
  for (const c of [canvas, overlay]) {
    if (c.width !== width || c.height !== height) {
      c.width = width;
      c.height = height;
    }
  }
  if (!image || image.width !== width || image.height !== height) {
    image = context.createImageData(width, height);
    pixels = new Uint32Array(image.data.buffer);
  }
}

/** The transform of the current view in device pixels: sx = ox + mx * x, sy = oy - s * y. */
function transform() {
  const s = state.scale * ratio();
  const mx = state.mirrored ? -s : s;
  return { s: s, mx: mx, ox: canvas.width / 2 - mx * state.cx, oy: canvas.height / 2 + s * state.cy };
}

/** The board point under a point of the stage given in CSS pixels. */
function boardPoint(x, y) {
  const t = transform();
  const r = ratio();
  return [(x * r - t.ox) / t.mx, (t.oy - y * r) / t.s];
}

function fitRect(x0, y0, x1, y1, margin) {
  const width = Math.max(x1 - x0, 1e-9);
  const height = Math.max(y1 - y0, 1e-9);
  const w = Math.max(stage.clientWidth, 1);
  const h = Math.max(stage.clientHeight, 1);
  state.scale = Math.min(w / width, h / height) * (1 - margin);
  state.cx = (x0 + x1) / 2;
  state.cy = (y0 + y1) / 2;
}

function fitBoard() {
  const bounds = board.bounds;
  let [x0, y0, x1, y1] = bounds;
  // A board of one point still gets a sensible view around it.
  const least = Math.max(x1 - x0, y1 - y0, 1) * 0.05 || 1;
  if (x1 - x0 < least) { x0 -= least; x1 += least; }
  if (y1 - y0 < least) { y0 -= least; y1 += least; }
  fitRect(x0, y0, x1, y1, 0.06);
}

// ---------------------------------------------------------------- drawing
let drawn = 0;
let lastDrawMs = 0;
let firstDrawMs = 0;
const timings = { script: 0, decode: 0, prepare: 0, ready: 0 };  // milliseconds
let drawPending = false;

function requestDraw() {
  if (drawPending) return;
  drawPending = true;
  window.requestAnimationFrame(function () {
    drawPending = false;
    draw();
  });
}

let wholeBoard = null;          // every terminal by rank, kept while the ranks stay the same
let wholeBoardRanks = null;

/** The terminals that may touch the view, bucketed by the drawing rank of their range. */
function terminalsInView(t) {
  const b = board;
  const grid = b.grid;
  const margin = b.reach;
  // The board rectangle the canvas shows, widened by the reach of the largest pad.
  const xa = (0 - t.ox) / t.mx, xb = (canvas.width - t.ox) / t.mx;
  const x0 = Math.min(xa, xb) - margin, x1 = Math.max(xa, xb) + margin;
  const y0 = (t.oy - canvas.height) / t.s - margin, y1 = t.oy / t.s + margin;
  const c0 = gridColumn(grid, x0), c1 = gridColumn(grid, x1);
  const r0 = gridRow(grid, y0), r1 = gridRow(grid, y1);
  const ranks = b.ranges.length + 1;
  const counts = new Int32Array(ranks + 1);
  let total = 0;
  const all = (c1 - c0 + 1) * (r1 - r0 + 1) === grid.columns * grid.rows;
  let list;
  if (all && wholeBoardRanks === rangeRank) return wholeBoard;
  if (all) {
    list = grid.cellItems;
    total = list.length;
  } else {
    for (let r = r0; r <= r1; r++) {
      total += grid.cellStart[r * grid.columns + c1 + 1] - grid.cellStart[r * grid.columns + c0];
    }
    list = new Int32Array(total);
    let at = 0;
    for (let r = r0; r <= r1; r++) {
      const from = grid.cellStart[r * grid.columns + c0];
      const to = grid.cellStart[r * grid.columns + c1 + 1];
      list.set(grid.cellItems.subarray(from, to), at);
      at += to - from;
    }
  }
  // Counting sort by rank: the pads of the far side first.
  const rankOf = new Uint16Array(total);
  for (let k = 0; k < total; k++) {
    const range = b.placementRange[b.placement[list[k]]];
    const rank = range >= 0 && range < b.ranges.length ? rangeRank[range] : ranks - 1;
    rankOf[k] = rank;
    counts[rank + 1]++;
  }
  for (let r = 0; r < ranks; r++) counts[r + 1] += counts[r];
  const sorted = new Int32Array(total);
  const fill = counts.slice(0, ranks);
  for (let k = 0; k < total; k++) sorted[fill[rankOf[k]]++] = list[k];
  if (all) {
    wholeBoard = { items: sorted, rankStart: counts };
    wholeBoardRanks = rangeRank;
    return wholeBoard;
  }
  return { items: sorted, rankStart: counts };
}

/** Fills a box of device pixels, clipped to the canvas. */
function fillPixels(x0, y0, x1, y1, colour) {
  const width = canvas.width;
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  if (x1 > width) x1 = width;
  if (y1 > canvas.height) y1 = canvas.height;
  for (let y = y0; y < y1; y++) {
    const row = y * width;
    for (let x = x0; x < x1; x++) pixels[row + x] = colour;
  }
}

/** The cross that marks a terminal whose pad covers nothing at its place. */
function markPixels(x, y, colour) {
  fillPixels(x - MARK_PIXELS, y, x + MARK_PIXELS + 1, y + 1, colour);
  fillPixels(x, y - MARK_PIXELS, x + 1, y + MARK_PIXELS + 1, colour);
}

/** Calls visit(target, t, circle, sx, sy, w, h, c, s) for each shown shape of terminal i: its
 *  centre on the screen, its half width and height in board units, and the cosine and sine of
 *  its turn. The shapes are in the pad's own frame: they are mirrored and turned as the
 *  placement of the pad's extent is (side 2 mirrors x and turns the other way), then moved to
 *  the terminal's location. */
function visitShapes(t, i, visit, target) {
  const b = board;
  const p = b.placement[i];
  const x = b.xy[2 * i];
  const y = b.xy[2 * i + 1];
  const base = p * PLACEMENT_INTS;
  const first = b.placementInts[base + P_FIRST_SHAPE];
  const end = first + b.placementInts[base + P_SHAPE_COUNT];
  const reals = b.shapeReals;
  const c = b.placementCos[p], s = b.placementSin[p], m = b.placementMirror[p];
  for (let k = first; k < end; k++) {
    if (!shapeShown[k]) continue;
    const ox = m * reals[k * SHAPE_REALS];
    const oy = reals[k * SHAPE_REALS + 1];
    const sx = t.ox + t.mx * (x + ox * c - oy * s);
    const sy = t.oy - t.s * (y + ox * s + oy * c);
    visit(target, t, b.shapeInts[k * SHAPE_INTS] === SHAPE_CIRCLE, sx, sy, reals[k * SHAPE_REALS + 2] / 2,
      reals[k * SHAPE_REALS + 3] / 2, c, s);
  }
}

/** Adds one shape to the path of the context. */
function addShape(ctx, t, circle, sx, sy, w, h, c, s) {
  if (circle) {
    const radius = w * t.s;
    // Every shape goes round the same way on the screen, so overlapping shapes fill as one.
    ctx.moveTo(sx + radius, sy);
    ctx.arc(sx, sy, radius, 0, 2 * Math.PI, t.mx > 0);
    return;
  }
  // Corners in board units around the centre, turned (a rectangle is its own mirror image),
  // then to the screen.
  for (let n = 0; n < 4; n++) {
    const u = n === 1 || n === 2 ? w : -w;
    const v = n >= 2 ? h : -h;
    const px = sx + t.mx * (u * c - v * s);
    const py = sy - t.s * (u * s + v * c);
    if (n === 0) ctx.moveTo(px, py); else ctx.lineTo(px, py);
  }
  ctx.closePath();
}

/** Adds the shown shapes of terminal i to the current path. */
function addShapes(ctx, t, i) {
  visitShapes(t, i, addShape, ctx);
}

/** Sets the pixels of one shape, small on screen: a circle as the pixels whose centres lie in
 *  it, a rectangle as its box on the screen (exact for the turns by whole right angles that
 *  nearly all pads have). */
function shapeSetPixels(colour, t, circle, sx, sy, halfWidth, halfHeight, c, s) {
  const w = halfWidth * t.s;
  const h = halfHeight * t.s;
  if (circle) {
    // Row by row, the span of pixel centres inside the circle.
    for (let py = Math.ceil(sy - w - 0.5); py <= Math.floor(sy + w - 0.5); py++) {
      const dy = py + 0.5 - sy;
      const half = Math.sqrt(Math.max(0, w * w - dy * dy));
      fillPixels(Math.ceil(sx - half - 0.5), py, Math.floor(sx + half - 0.5) + 1, py + 1, colour);
    }
    return;
  }
  const rx = Math.abs(w * c) + Math.abs(h * s);
  const ry = Math.abs(w * s) + Math.abs(h * c);
  fillPixels(Math.round(sx - rx), Math.round(sy - ry), Math.max(Math.round(sx + rx), Math.round(sx - rx) + 1),
    Math.max(Math.round(sy + ry), Math.round(sy - ry) + 1), colour);
}

/** Sets the pixels of the shown shapes of terminal i: far cheaper than paths for the tens of
 *  thousands of pads of a board seen from afar. */
function shapePixels(t, i, colour) {
  visitShapes(t, i, shapeSetPixels, colour);
}

/** The screen box of terminal i in device pixels: [left, top, right, bottom]. */
function screenBox(t, i, out) {
  const b = board;
  const p = b.placement[i];
  const x = b.xy[2 * i];
  const y = b.xy[2 * i + 1];
  const boxes = b.placementBoxes;
  const xa = t.ox + t.mx * (x + boxes[4 * p]);
  const xb = t.ox + t.mx * (x + boxes[4 * p + 2]);
  out[0] = Math.min(xa, xb);
  out[2] = Math.max(xa, xb);
  out[1] = t.oy - t.s * (y + boxes[4 * p + 3]);
  out[3] = t.oy - t.s * (y + boxes[4 * p + 1]);
  return out;
}

function draw() {
  if (!board) return;
  const started = performance.now();
  fitCanvas();
  const b = board;
  const t = transform();
  const width = canvas.width, height = canvas.height;
  const background = pixelColour(parseColour(BACKGROUND));
  pixels.fill(background);
  const view = terminalsInView(t);
  const items = view.items;
  const rankStart = view.rankStart;
  const vectors = [];           // per rank: terminals drawn as shapes
  const foundItems = [];
  const box = [0, 0, 0, 0];
  const searching = found !== null;
  let count = 0;
  for (let rank = 0; rank < b.rangeOrder.length; rank++) {
    const range = b.rangeOrder[rank];
    const colour = searching ? range.dimPixel : range.pixel;
    const list = [];
    for (let k = rankStart[rank]; k < rankStart[rank + 1]; k++) {
      const i = items[k];
      const p = b.placement[i];
      if (!placementShown[p]) continue;
      screenBox(t, i, box);
      if (box[2] < -1 || box[0] > width + 1 || box[3] < -1 || box[1] > height + 1) continue;
      count++;
      if (searching && found[i]) {
        foundItems.push(i);
        continue;
      }
      if (b.placementDegenerate[p]) {
        markPixels(Math.floor(box[0]), Math.floor(box[1]), colour);
      } else if (box[2] - box[0] < DETAIL_PIXELS && box[3] - box[1] < DETAIL_PIXELS) {
        const x0 = Math.floor(box[0]), y0 = Math.floor(box[1]);
        fillPixels(x0, y0, Math.max(x0 + 1, Math.round(box[2])), Math.max(y0 + 1, Math.round(box[3])), colour);
      } else if (box[2] - box[0] < SHAPE_PIXELS && box[3] - box[1] < SHAPE_PIXELS) {
        shapePixels(t, i, colour);
      } else {
        list.push(i);
      }
    }
    vectors.push(list);
  }
  context.putImageData(image, 0, 0);
  for (let rank = 0; rank < b.rangeOrder.length; rank++) {
    const range = b.rangeOrder[rank];
    drawShapes(t, vectors[rank], searching ? range.dim : range.colour, searching);
  }
  drawFound(t, foundItems);
  drawn = count;
  lastDrawMs = performance.now() - started;
  if (!firstDrawMs) firstDrawMs = performance.now();
  drawOverlay();
  updateScaleBar();
  updateStatus();
}

/** Fills the terminals' shapes in one colour; a via gets the ring of its drill when it is
 *  large enough on screen to show one, so that vias stand apart from pins. */
function drawShapes(t, list, colour, dimmed) {
  if (list.length === 0) return;
  context.fillStyle = colour;
  context.beginPath();
  for (const i of list) addShapes(context, t, i);
  context.fill();
  drawDrills(t, list, dimmed ? "rgba(13, 17, 23, 0.5)" : "rgba(13, 17, 23, 0.9)");
}

/** The drill ring of every via of the list that is at least VIA_RING_PIXELS across. */
function drawDrills(t, list, colour) {
  const b = board;
  const box = [0, 0, 0, 0];
  context.beginPath();
  let any = false;
  for (const i of list) {
    if (!b.placementIsVia[b.placement[i]]) continue;
    screenBox(t, i, box);
    const size = Math.min(box[2] - box[0], box[3] - box[1]);
    if (size < VIA_RING_PIXELS * ratio()) continue;
    const sx = t.ox + t.mx * b.xy[2 * i], sy = t.oy - t.s * b.xy[2 * i + 1];
    const radius = size * 0.22;
    context.moveTo(sx + radius, sy);
    context.arc(sx, sy, radius, 0, 2 * Math.PI);
    any = true;
  }
  if (!any) return;
  context.strokeStyle = colour;
  context.lineWidth = 1.5 * ratio();
  context.stroke();
}

/** The terminals the search found, in full colour with a white outline, never smaller than
 *  a few pixels, so that they stand out at any zoom. */
function drawFound(t, list) {
  const b = board;
  const box = [0, 0, 0, 0];
  const least = FOUND_PIXELS * ratio();
  for (const i of list) {
    const p = b.placement[i];
    const range = b.ranges[b.placementRange[p]];
    screenBox(t, i, box);
    context.fillStyle = range ? range.colour : HIGHLIGHT;
    context.strokeStyle = HIGHLIGHT;
    context.lineWidth = 2 * ratio();
    if (b.placementDegenerate[p] || (box[2] - box[0] < 2 * least && box[3] - box[1] < 2 * least)) {
      const cx = Math.floor((box[0] + box[2]) / 2), cy = Math.floor((box[1] + box[3]) / 2);
      context.strokeRect(cx - least - 1, cy - least - 1, 2 * least + 3, 2 * least + 3);
      context.fillRect(cx - least, cy - least, 2 * least + 1, 2 * least + 1);
      continue;
    }
    context.beginPath();
    addShapes(context, t, i);
    context.stroke();
    context.fill();
    drawDrills(t, [i], "rgba(13, 17, 23, 0.9)");
  }
}

// ---------------------------------------------------------------- hover
let hovered = -1;
let pointer = null;   // last pointer position over the stage, CSS pixels

/** The terminal under a point of the stage (CSS pixels): of those whose box, widened by a few
 *  pixels, holds the point, the smallest. -1 for none. */
function pick(x, y) {
  const b = board;
  if (!b || b.count === 0) return -1;
  const t = transform();
  const r = ratio();
  const sx = x * r, sy = y * r;
  const [bx, by] = boardPoint(x, y);
  const slack = 4 * r;
  const reach = b.reach + slack / t.s;
  const grid = b.grid;
  const c0 = gridColumn(grid, bx - reach), c1 = gridColumn(grid, bx + reach);
  const r0 = gridRow(grid, by - reach), r1 = gridRow(grid, by + reach);
  const box = [0, 0, 0, 0];
  let best = -1;
  let bestArea = Infinity;
  for (let row = r0; row <= r1; row++) {
    const from = grid.cellStart[row * grid.columns + c0];
    const to = grid.cellStart[row * grid.columns + c1 + 1];
    for (let k = from; k < to; k++) {
      const i = grid.cellItems[k];
      if (!placementShown[b.placement[i]]) continue;
      screenBox(t, i, box);
      if (sx < box[0] - slack || sx > box[2] + slack || sy < box[1] - slack || sy > box[3] + slack) continue;
      const area = (box[2] - box[0]) * (box[3] - box[1]);
      if (area <= bestArea) {
        best = i;
        bestArea = area;
      }
    }
  }
  return best;
}

function drawOverlay() {
  const ctx = overlayContext;
  ctx.clearRect(0, 0, overlay.width, overlay.height);
  if (hovered < 0 || !board) return;
  const t = transform();
  const box = screenBox(t, hovered, [0, 0, 0, 0]);
  const r = ratio();
  ctx.strokeStyle = HIGHLIGHT;
  ctx.lineWidth = 1.5 * r;
  ctx.setLineDash([4 * r, 3 * r]);
  const pad = 3 * r;
  ctx.strokeRect(box[0] - pad, box[1] - pad, box[2] - box[0] + 2 * pad, box[3] - box[1] + 2 * pad);
  ctx.setLineDash([]);
}

function formatNumber(value) {
  return Number(value.toFixed(5)).toString();
}

function layerName(index) {
  return board.layerNames.has(index) ? board.layerNames.get(index) : "layer " + index;
}

/** A layer range in words: its kind, then its layers by number and name. */
function rangeText(range) {
  if (!range) return "unknown";
  if (range.kind === "through") return "through, every layer";
  if (range.first < 0 && range.last < 0) return "unknown, no layer named";
  const names = range.first === range.last ? layerName(range.first)
    : layerName(range.first) + "–" + layerName(range.last);
  const numbers = range.first === range.last ? String(range.first) : range.first + "–" + range.last;
  return range.kind + ", " + numbers + " " + names;
}

function escapeHtml(text) {
  return String(text).replace(/[&<>"]/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", "\"": "&quot;" })[c]);
}

/** The details of terminal i, as rows of label and value. */
function describe(i) {
  const b = board;
  const data = info();
  const p = b.placement[i];
  const base = p * PLACEMENT_INTS;
  const padIndex = b.placementInts[base + P_PAD];
  const isVia = b.placementIsVia[p] === 1;
  const range = b.ranges[b.placementRange[p]];
  const rows = [];
  const component = b.component[i] >= 0 ? data.components[b.component[i]] : null;
  const pin = b.pin[i] >= 0 ? data.pinNames[b.pin[i]] : null;
  if (component !== null) rows.push(["Component", component]);
  if (pin !== null) rows.push(["Pin", pin]);
  rows.push(["Net", b.net[i] >= 0 ? data.nets[b.net[i]] : "none in the design"]);
  rows.push(["Pad", data.pads[padIndex] + " (" + (PAD_TYPE_WORDS[data.padTypes[padIndex]] || "unknown") + ")"]);
  rows.push(["Position", formatNumber(b.xy[2 * i]) + ", " + formatNumber(b.xy[2 * i + 1]) + " " + data.units]);
  rows.push(["Layers", rangeText(range)]);
  if (!isVia) {
    const side = b.placementInts[base + P_SIDE];
    rows.push(["Placement", b.placementInts[base + P_ROTATION] + "°, side " + side + (side === 2 ? " (mirrored)" : "")]);
  }
  const title = isVia ? "Via" : "Pin " + (component !== null ? component + "." : "") + pin;
  return { title: title, rows: rows };
}

function showTooltip() {
  const tip = document.getElementById("tooltip");
  if (hovered < 0 || !pointer) {
    tip.hidden = true;
    return;
  }
  const d = describe(hovered);
  tip.innerHTML = "<h3>" + escapeHtml(d.title) + "</h3><table>" +
    d.rows.map((row) => "<tr><th>" + escapeHtml(row[0]) + "</th><td>" + escapeHtml(row[1]) + "</td></tr>").join("") +
    "</table>";
  tip.hidden = false;
  const room = stage.getBoundingClientRect();
  let left = pointer[0] + 16, top = pointer[1] + 16;
  if (left + tip.offsetWidth > room.width - 4) left = pointer[0] - tip.offsetWidth - 12;
  if (top + tip.offsetHeight > room.height - 4) top = pointer[1] - tip.offsetHeight - 12;
  tip.style.left = Math.max(4, left) + "px";
  tip.style.top = Math.max(4, top) + "px";
}

function hoverAt(x, y) {
  const next = pick(x, y);
  if (next !== hovered) {
    hovered = next;
    drawOverlay();
  }
  showTooltip();
}
