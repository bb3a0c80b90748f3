// quorbel-view, the board page's script, part 2 of 7: what is shown and drawing it. The board
// is drawn on a canvas to scale in its units with y up, from tiles drawn once and kept:
// terminals small on screen as boxes of pixels, larger ones as their pads' shapes, found ones
// on tiles of their own over the dimmed board; hovering picks a terminal through the spatial
// grid.

// ---------------------------------------------------------------- what is shown
const state = {
  cx: 0, cy: 0, scale: 1,       // board point at the centre of the canvas; CSS pixels per unit
  mirrored: false,              // the bottom view: x runs right to left
  hiddenLayers: new Set(),      // physical layer indexes switched off; "stray" for layers the tech file lacks
  showPins: true,
  showVias: true,
  search: "",
  panel: null,                  // "open" or "closed" once chosen; else as the page's width has it
  theme: null,                  // "light" or "dark" once chosen; else as the system prefers
  diffHidden: new Set(),        // classes of changes switched off, of a page of two revisions
};
const STRAY = "stray";
let placementShown = null;      // per placement: some shape of it is on a shown layer
let shapeShown = null;          // per placed shape: its layer is shown
let found = null;               // per terminal: found by the search (null: no search)
let foundCount = 0;
let rangeRank = null;           // per range: its place in the drawing order of the current side
let placementRank = null;       // per placement: that of its range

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
  // Per placement the rank of its range, the last one (ranks - 1) for a range the board lacks.
  placementRank = new Int32Array(b.placements);
  for (let p = 0; p < b.placements; p++) {
    const range = b.placementRange[p];
    placementRank[p] = range >= 0 && range < b.ranges.length ? rangeRank[range] : b.ranges.length;
  }
  b.rangeOrder = order;
  tilesChanged();
}

// ---------------------------------------------------------------- canvas and transform
const stage = document.getElementById("stage");
const canvas = document.getElementById("board");
const overlay = document.getElementById("overlay");
const context = canvas.getContext("2d", { alpha: false });
const overlayContext = overlay.getContext("2d");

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

// ---------------------------------------------------------------- tiles
// The board is drawn into square tiles of TILE device pixels at fixed levels of detail, level L
// at 2^(L / LEVELS_PER_DOUBLING) device pixels per unit, the x axis turned round in the bottom
// view. A view shows the finest level not finer than itself, its tiles stretched by less than
// one level's step; a tile is drawn once per setting of the switches and kept while it is near
// the view, so that a frame costs the pixels on the screen, not the terminals of the board. The
// tiles a view lacks are drawn nearest its middle first, in slices of a few milliseconds per
// frame, and until they are there the tiles of other levels stand in for them. The found
// terminals of a search are tiles of their own, drawn over the dimmed board.
const TILE = 256;
const LEVELS_PER_DOUBLING = 4;
const MOVING_BUDGET_MS = 8;      // tile drawing per frame while the user moves the view
const RESTING_BUDGET_MS = 40;    // and while nothing moves
const LOADING_BUDGET_MS = 200;   // and until the page's first full picture
const SEARCH_BUDGET_MS = 100;    // and until a search's found terminals are painted, unless the
                                 // user moves: a pause the eye does not notice after a search
const RESTING_AFTER_MS = 300;
const CLOCK_EVERY = 512;         // terminals drawn between looks at the clock
const STAND_IN_LEVELS = 4 * LEVELS_PER_DOUBLING;  // farthest level whose tiles stand in
const STAND_IN_KINDS = 2;        // levels whose tiles stand in at once
const COUNT_AFTER_MS = 150;      // the terminals in view are counted once the view rests

let tileSetting = 0;             // bumped whenever the board's tiles would show something else
let foundSetting = 0;            // bumped with every search
const tileCache = new Map();     // key -> tile
let frameNumber = 0;
let lastMove = -Infinity;        // when the user last moved the view
let missingTiles = 0;            // tiles the last frame lacked
let foundGrid = null;            // the found terminals by cell of the spatial grid, as their
                                 // places in the grid's order of cells

function levelOf(scale) { return Math.floor(Math.log2(scale) * LEVELS_PER_DOUBLING + 1e-9); }
function levelScale(level) { return Math.pow(2, level / LEVELS_PER_DOUBLING); }

/** What the board's tiles show changed (layers, kinds or side): they are drawn anew, and so are
 *  the changes' tiles of a page of two revisions. */
function tilesChanged() {
  tileSetting++;
  for (const [key, tile] of tileCache) if (tile.found !== true) tileCache.delete(key);
  requestDraw();
}

/** The search changed: `cells` holds the found terminals by cell of the grid (see runSearch),
 *  or null for no search; their tiles are drawn anew. */
function foundChanged(cells) {
  foundSetting++;
  for (const [key, tile] of tileCache) if (tile.found === true) tileCache.delete(key);
  foundGrid = found && board && board.grid ? cells : null;
  searchPaintMs = 0;
  searchFirstMs = 0;
  requestDraw();
}

/** The view in the pixels of a level: screen = origin + stretch * level pixel. */
function levelView(t, level) {
  const stretch = t.s / levelScale(level);
  return { level: level, stretch: stretch, ox: t.ox, oy: t.oy };
}

/** The columns and rows of tiles of a level that the canvas shows. */
function tileSpan(v) {
  const size = TILE * v.stretch;
  return {
    c0: Math.floor(-v.ox / size), c1: Math.floor((canvas.width - v.ox) / size),
    r0: Math.floor(-v.oy / size), r1: Math.floor((canvas.height - v.oy) / size),
  };
}

/** The key of a tile: of the board's (`found` false), the found terminals' (true) or the
 *  changes' (DIFF). */
function tileKey(found, level, col, row) {
  const kind = found === DIFF ? "d" + tileSetting + "." + diffSetting : found ? "f" + foundSetting : "b" + tileSetting;
  return kind + ":" + level + ":" + col + ":" + row;
}

/** The terminals that may touch a tile, as their places in the grid's order of cells (cellItems,
 *  cellXY, cellPlacement), those of the board's tiles sorted by the drawing rank of their range;
 *  null when none can. */
function tileTerminals(tile, t) {
  const b = board;
  const sL = t.s;
  const margin = b.reach + (MARK_PIXELS + 2) / sL;
  const xa = tile.col * TILE / t.mx, xb = (tile.col + 1) * TILE / t.mx;
  const x0 = Math.min(xa, xb) - margin, x1 = Math.max(xa, xb) + margin;
  const y0 = -(tile.row + 1) * TILE / sL - margin, y1 = -tile.row * TILE / sL + margin;
  const bounds = b.bounds;
  const cells = tile.found ? foundGrid : b.grid;
  if (!cells || b.count === 0 || !(x1 >= bounds[0] && x0 <= bounds[2] && y1 >= bounds[1] && y0 <= bounds[3])) {
    return null;
  }
  const grid = b.grid;
  const c0 = gridColumn(grid, x0), c1 = gridColumn(grid, x1);
  const r0 = gridRow(grid, y0), r1 = gridRow(grid, y1);
  let total = 0;
  for (let r = r0; r <= r1; r++) {
    total += cells.cellStart[r * grid.columns + c1 + 1] - cells.cellStart[r * grid.columns + c0];
  }
  if (total === 0) return null;
  if (tile.found) return { items: cells.cellItems, ranges: cellRanges(cells, grid, c0, c1, r0, r1), rankStart: null };
  const ranks = b.ranges.length + 1;
  const counts = new Int32Array(ranks + 1);
  const list = new Int32Array(total);
  const rankOf = new Uint16Array(total);
  const cellPlacement = grid.cellPlacement, rankOfPlacement = placementRank;
  let at = 0;
  for (let r = r0; r <= r1; r++) {
    const to = grid.cellStart[r * grid.columns + c1 + 1];
    for (let k = grid.cellStart[r * grid.columns + c0]; k < to; k++) {
      const rank = rankOfPlacement[cellPlacement[k]];
      list[at] = k;
      rankOf[at++] = rank;
      counts[rank + 1]++;
    }
  }
  // Counting sort by rank: the pads of the far side first.
  for (let r = 0; r < ranks; r++) counts[r + 1] += counts[r];
  const sorted = new Int32Array(total);
  const fill = counts.slice(0, ranks);
  for (let k = 0; k < total; k++) sorted[fill[rankOf[k]]++] = list[k];
  return { items: sorted, rankStart: counts };
}

/** Where the items of a block of cells of the grid stand in cells.cellItems: a row's from and
 *  to after another's. */
function cellRanges(cells, grid, c0, c1, r0, r1) {
  const ranges = new Int32Array(2 * (r1 - r0 + 1));
  for (let r = r0; r <= r1; r++) {
    ranges[2 * (r - r0)] = cells.cellStart[r * grid.columns + c0];
    ranges[2 * (r - r0) + 1] = cells.cellStart[r * grid.columns + c1 + 1];
  }
  return ranges;
}

/** Starts drawing a tile: its transform (tile pixels from its corner) and its terminals. */
function startTile(tile) {
  if (tile.found === DIFF) {
    startDiffTile(tile);
    return;
  }
  const sL = levelScale(tile.level);
  const mx = state.mirrored ? -sL : sL;
  const t = { s: sL, mx: mx, ox: -tile.col * TILE, oy: -tile.row * TILE };
  const terminals = tileTerminals(tile, t);
  if (!terminals) {
    tile.done = true;
    return;
  }
  const image = imagePool.length > 0 ? imagePool.pop() : new ImageData(TILE, TILE);
  tile.job = {
    t: t, items: terminals.items, ranges: terminals.ranges, rankStart: terminals.rankStart, k: 0, rank: 0, any: false,
    vectors: [],
    image: image, target: { pixels: new Uint32Array(image.data.buffer), width: TILE, height: TILE },
  };
}

/** Marks in the colour the pixels of a terminal of the placement whose screen box (in the
 *  tile's pixels) is too small for detail: a single pixel, its box's pixels, or, for a pad of no
 *  extent, its mark. False, marking nothing, when the box is large enough to draw otherwise. */
function markSmall(p, left, top, right, bottom, colour, pixels) {
  if (board.placementDegenerate[p]) {
    markPixels(Math.floor(left), Math.floor(top), colour);
    return true;
  }
  if (right - left >= DETAIL_PIXELS || bottom - top >= DETAIL_PIXELS) return false;
  const x0 = Math.floor(left), y0 = Math.floor(top);
  const x1 = Math.max(x0 + 1, Math.round(right)), y1 = Math.max(y0 + 1, Math.round(bottom));
  if (x1 === x0 + 1 && y1 === y0 + 1) {
    if (x0 >= 0 && x0 < TILE && y0 >= 0 && y0 < TILE) pixels[y0 * TILE + x0] = colour;
  } else {
    fillPixels(x0, y0, x1, y1, colour);
  }
  return true;
}

/** Goes on drawing a tile until it is done (true) or the deadline has passed (false). */
function drawTile(tile, deadline) {
  if (!tile.job && !tile.done) startTile(tile);
  const job = tile.job;
  if (!job) return true;
  if (tile.found === DIFF) return drawDiffTile(tile, deadline);
  if (!job.rankStart) return drawFoundTile(tile, deadline);
  const b = board;
  const t = job.t;
  const items = job.items;
  const rankStart = job.rankStart;
  const order = b.rangeOrder;
  const edge = MARK_PIXELS + 1;
  // The terminals' places in the grid's order of cells, whose locations and placements stand
  // there side by side.
  const grid = b.grid;
  const placement = grid.cellPlacement, xy = grid.cellXY, terminal = grid.cellItems;
  const boxes = b.placementBoxes, pixels = job.target.pixels;
  target = job.target;
  let rank = job.rank;
  const end = rankStart[order.length];
  for (let k = job.k; k < end; k++) {
    if ((k & (CLOCK_EVERY - 1)) === 0 && k > job.k && performance.now() > deadline) {
      job.k = k;
      job.rank = rank;
      return false;
    }
    while (k >= rankStart[rank + 1]) rank++;
    const at = items[k];
    const p = placement[at];
    if (!placementShown[p]) continue;
    // The screen box (screenBox, written out: this loop sees every terminal of the board).
    const x = xy[2 * at], y = xy[2 * at + 1];
    const xa = t.ox + t.mx * (x + boxes[4 * p]), xb = t.ox + t.mx * (x + boxes[4 * p + 2]);
    const left = xa < xb ? xa : xb, right = xa < xb ? xb : xa;
    const top = t.oy - t.s * (y + boxes[4 * p + 3]), bottom = t.oy - t.s * (y + boxes[4 * p + 1]);
    if (right < -edge || left > TILE + edge || bottom < -edge || top > TILE + edge) continue;
    job.any = true;
    const colour = order[rank].pixel;
    if (markSmall(p, left, top, right, bottom, colour, pixels)) continue;
    if (right - left < SHAPE_PIXELS && bottom - top < SHAPE_PIXELS) {
      shapePixels(t, terminal[at], colour);
    } else {
      (job.vectors[rank] || (job.vectors[rank] = [])).push(terminal[at]);
    }
  }
  finishTile(tile);
  return true;
}

/** Marks the pixels of the found terminals items[from...] of a tile (places in the grid's order
 *  of cells) in the highlight colour, those too large for it put in `larger`, until the deadline
 *  has passed. Returns the place it reached, as -1 - place when it marked some terminal. A
 *  function of its own over plain arrays and numbers: this loop may see a million terminals. */
function markFound(items, from, to, placement, xy, boxes, shown, rangeOf, ranges, degenerate, ox, oy, mx, s, pixels,
  larger, deadline) {
  const edge = MARK_PIXELS + 1;
  let any = false;
  let k = from;
  for (; k < to; k++) {
    if ((k & (CLOCK_EVERY - 1)) === 0 && k > from && performance.now() > deadline) break;
    const at = items[k];
    const p = placement[at];
    const range = rangeOf[p];
    if (!shown[p] || range < 0 || range >= ranges) continue;
    // The screen box (screenBox, written out).
    const x = xy[2 * at], y = xy[2 * at + 1];
    const xa = ox + mx * (x + boxes[4 * p]), xb = ox + mx * (x + boxes[4 * p + 2]);
    const left = xa < xb ? xa : xb, right = xa < xb ? xb : xa;
    const top = oy - s * (y + boxes[4 * p + 3]), bottom = oy - s * (y + boxes[4 * p + 1]);
    if (right < -edge || left > TILE + edge || bottom < -edge || top > TILE + edge) continue;
    any = true;
    if (right - left < 1 && bottom - top < 1 && degenerate[p] === 0) {
      // Within a pixel's size (markSmall, written out).
      const x0 = Math.floor(left), y0 = Math.floor(top);
      const x1 = Math.max(x0 + 1, Math.round(right)), y1 = Math.max(y0 + 1, Math.round(bottom));
      if (x1 === x0 + 1 && y1 === y0 + 1) {
        if (x0 >= 0 && x0 < TILE && y0 >= 0 && y0 < TILE) pixels[y0 * TILE + x0] = HIGHLIGHT_PIXEL;
        continue;
      }
    }
    if (!markSmall(p, left, top, right, bottom, HIGHLIGHT_PIXEL, pixels)) larger.push(at);
  }
  return any ? -1 - k : k;
}

/** Goes on drawing a tile of found terminals. Those too small to show their shapes mark their
 *  pixels in the highlight colour, in any order; the few larger ones are drawn after them, in
 *  their colours, the far side's first. */
function drawFoundTile(tile, deadline) {
  const job = tile.job;
  const b = board;
  const t = job.t;
  const items = job.items;
  const box = [0, 0, 0, 0];
  const larger = job.larger || (job.larger = []);
  target = job.target;
  const ranges = job.ranges;
  if (job.range === undefined) {
    job.range = 0;
    job.k = ranges.length > 0 ? ranges[0] : 0;
  }
  if (job.range < ranges.length) {
    // The found terminals' places in the grid's order of cells (see drawTile), a row of cells
    // of the tile after another.
    const grid = b.grid;
    for (;;) {
      const to = ranges[job.range + 1];
      const reached = markFound(items, job.k, to, grid.cellPlacement, grid.cellXY, b.placementBoxes, placementShown,
        b.placementRange, b.ranges.length, b.placementDegenerate, +t.ox, +t.oy, +t.mx, +t.s, job.target.pixels,
        larger, deadline);
      if (reached < 0) job.any = true;
      job.k = reached < 0 ? -reached - 1 : reached;
      if (job.k < to) return false;
      job.range += 2;
      if (job.range >= ranges.length) break;
      job.k = ranges[job.range];
      if (performance.now() > deadline) return false;
    }
    for (let k = 0; k < larger.length; k++) larger[k] = grid.cellItems[larger[k]];
  }
  const rankOf = (i) => rangeRank[b.placementRange[b.placement[i]]];
  larger.sort((i, j) => rankOf(i) - rankOf(j));
  for (const i of larger) {
    screenBox(t, i, box);
    const rank = rankOf(i);
    if (box[2] - box[0] < SHAPE_PIXELS && box[3] - box[1] < SHAPE_PIXELS) {
      shapePixels(t, i, b.rangeOrder[rank].pixel);
    } else {
      (job.vectors[rank] || (job.vectors[rank] = [])).push(i);
    }
  }
  finishTile(tile);
  return true;
}

// The pixels of tiles being drawn, kept for the next tiles once copied to their canvas: a
// search at the fit view draws dozens of tiles, whose fresh pixels would cost their zeroing and
// the collection of the old.
const imagePool = [];
const IMAGE_POOL = 8;

/** Gives back the pixels of a finished tile, cleared when `used` (a tile that marked nothing
 *  left them clear). */
function releaseImage(image, used) {
  if (imagePool.length >= IMAGE_POOL) return;
  if (used) new Uint32Array(image.data.buffer).fill(0);
  imagePool.push(image);
}

/** Puts a drawn tile's pixels on its own canvas and draws its large pads over them. */
function finishTile(tile) {
  const job = tile.job;
  tile.job = null;
  tile.done = true;
  if (!job.any) {
    releaseImage(job.image, false);
    return;
  }
  const picture = typeof OffscreenCanvas === "function" ? new OffscreenCanvas(TILE, TILE)
    : Object.assign(document.createElement("canvas"), { width: TILE, height: TILE });
  const ctx = picture.getContext("2d");
  ctx.putImageData(job.image, 0, 0);
  releaseImage(job.image, true);
  const order = board.rangeOrder;
  for (let rank = 0; rank < order.length; rank++) {
    const list = job.vectors[rank];
    if (!list) continue;
    if (tile.found) drawFoundShapes(ctx, job.t, list, order[rank].colour);
    else drawShapes(ctx, job.t, list, order[rank].colour);
  }
  tile.canvas = picture;
}

/** The tiles of the view at its level, nearest the middle first. */
function viewTiles(v) {
  const span = tileSpan(v);
  const size = TILE * v.stretch;
  const middle = [(canvas.width / 2 - v.ox) / size - 0.5, (canvas.height / 2 - v.oy) / size - 0.5];
  const list = [];
  if (!(span.c1 - span.c0 < 64 && span.r1 - span.r0 < 64)) return list;  // a view past drawing
  for (let row = span.r0; row <= span.r1; row++) {
    for (let col = span.c0; col <= span.c1; col++) {
      list.push({ col: col, row: row, distance: Math.hypot(col - middle[0], row - middle[1]) });
    }
  }
  return list.sort((a, c) => a.distance - c.distance);
}

function cachedTile(found, level, col, row) {
  const key = tileKey(found, level, col, row);
  let tile = tileCache.get(key);
  if (!tile) {
    tile = { key: key, found: found, level: level, col: col, row: row, done: false, job: null, canvas: null, used: 0 };
    tileCache.set(key, tile);
  }
  tile.used = frameNumber;
  return tile;
}

/** The screen box of a tile: [left, top, right, bottom] in whole device pixels. */
function tileScreen(tile, t) {
  const size = TILE * t.s / levelScale(tile.level);
  return [Math.round(t.ox + tile.col * size), Math.round(t.oy + tile.row * size),
    Math.round(t.ox + (tile.col + 1) * size), Math.round(t.oy + (tile.row + 1) * size)];
}

/** Draws one layer of tiles (the board's, or the found terminals'): those of the view's level
 *  that are done, and where some are missing, the done tiles of the levels nearest it. */
function drawLayer(ctx, t, tiles, found, level) {
  const missing = [];
  for (const tile of tiles) {
    if (!tile.done) missing.push(tileScreen(tile, t));
  }
  if (missing.length > 0) {
    let standIns = [];
    for (const tile of tileCache.values()) {
      if (tile.found !== found || !tile.done || !tile.canvas || tile.level === level) continue;
      if (tile.key !== tileKey(found, tile.level, tile.col, tile.row)) continue;
      if (Math.abs(tile.level - level) > STAND_IN_LEVELS) continue;
      const box = tileScreen(tile, t);
      if (box[2] < 0 || box[0] > canvas.width || box[3] < 0 || box[1] > canvas.height) continue;
      standIns.push({ tile: tile, box: box });
    }
    // The two levels nearest the view's (for the found terminals, the nearest alone), the
    // nearest on top, and only where the view's own tiles are missing: every level more would
    // cost a stretched copy of the screen.
    const nearest = [...new Set(standIns.map((s) => s.tile.level))]
      .sort((a, c) => Math.abs(a - level) - Math.abs(c - level)).slice(0, found ? 1 : STAND_IN_KINDS);
    standIns = standIns.filter((s) => nearest.includes(s.tile.level));
    if (standIns.length > 0) {
      standIns.sort((a, c) => Math.abs(c.tile.level - level) - Math.abs(a.tile.level - level));
      ctx.save();
      ctx.beginPath();
      for (const box of missing) ctx.rect(box[0], box[1], box[2] - box[0], box[3] - box[1]);
      ctx.clip();
      for (const { tile, box } of standIns) {
        tile.used = frameNumber;
        ctx.drawImage(tile.canvas, box[0], box[1], box[2] - box[0], box[3] - box[1]);
      }
      ctx.restore();
    }
  }
  for (const tile of tiles) {
    if (!tile.done || !tile.canvas) continue;
    const box = tileScreen(tile, t);
    ctx.drawImage(tile.canvas, box[0], box[1], box[2] - box[0], box[3] - box[1]);
  }
  return missing.length;
}

/** Forgets the tiles least recently used beyond a few screens' worth. */
function trimTiles(inView) {
  const kept = Math.max(256, 3 * inView);
  if (tileCache.size <= kept) return;
  const tiles = [...tileCache.values()].sort((a, c) => a.used - c.used);
  for (let k = 0; k < tiles.length - kept; k++) {
    if (tiles[k].used === frameNumber) break;
    tileCache.delete(tiles[k].key);
  }
}

// ---------------------------------------------------------------- frames
let drawn = 0;
let lastDrawMs = 0;
let firstPictureMs = 0;
let firstDrawMs = 0;
let searchStarted = 0;           // when the search was asked for
let searchPaintMs = 0;           // from a search to its found terminals all painted
let searchFirstMs = 0;           // and to the first of them painted
const timings = { script: 0, decode: 0, prepare: 0, ready: 0 };  // milliseconds
let drawPending = false;
let countTimer = 0;
let statusWritten = -Infinity;
const STATUS_EVERY_MS = 200;
let target = null;              // the pixels that fillPixels sets: { pixels, width, height }
let drawingWhole = false;       // the frame draws every tile it lacks, however long it takes

/** Draws the view now with every tile of it, for a picture of it. */
function drawWhole() {
  drawingWhole = true;
  try {
    draw();
  } finally {
    drawingWhole = false;
  }
}

function requestDraw() {
  if (drawPending) return;
  drawPending = true;
  window.requestAnimationFrame(function () {
    drawPending = false;
    draw();
  });
}

/** The user moved the view: frames keep their tile drawing short until it rests. */
function viewMoved() {
  lastMove = performance.now();
}

/** Draws a frame: some of the missing tiles, then the view from the tiles there are. */
function draw() {
  if (!board) return;
  const started = performance.now();
  frameNumber++;
  fitCanvas();
  const t = transform();
  const level = levelOf(t.s);
  const v = levelView(t, level);
  const places = viewTiles(v);
  const searching = found !== null;
  const tiles = places.map((place) => cachedTile(false, level, place.col, place.row));
  const foundTiles = searching ? places.map((place) => cachedTile(true, level, place.col, place.row)) : [];
  const diffing = diffShown();
  const diffTiles = diffing ? places.map((place) => cachedTile(DIFF, level, place.col, place.row)) : [];
  // Drawing missing tiles, nearest the middle first, at each place the board's, the changes'
  // and then the found terminals'.
  // A search not yet painted takes its long slices unless the user has moved since it began.
  const budget = searching && !searchPaintMs && lastMove < searchStarted && firstDrawMs ? SEARCH_BUDGET_MS
    : started - lastMove < RESTING_AFTER_MS ? MOVING_BUDGET_MS : !firstDrawMs ? LOADING_BUDGET_MS : RESTING_BUDGET_MS;
  // A picture of the view to be saved or printed is drawn whole at once.
  const deadline = drawingWhole ? Infinity : started + budget;
  const layers = [tiles];
  if (diffing) layers.push(diffTiles);
  if (searching) layers.push(foundTiles);
  for (let k = 0; k < tiles.length * layers.length; k++) {
    const tile = layers[k % layers.length][Math.floor(k / layers.length)];
    if (tile.done) continue;
    if (performance.now() > deadline || !drawTile(tile, deadline)) break;
  }
  context.fillStyle = BACKGROUND;
  context.globalAlpha = 1;
  context.imageSmoothingEnabled = false;
  context.fillRect(0, 0, canvas.width, canvas.height);
  let missing = drawLayer(context, t, tiles, false, level);
  if (diffing) missing += drawDiffLayer(context, t, diffTiles, level);
  if (searching) {
    // The board dimmed, the found terminals in full over it.
    context.globalAlpha = 1 - DIM_SHARE;
    context.fillRect(0, 0, canvas.width, canvas.height);
    context.globalAlpha = 1;
    missing += drawLayer(context, t, foundTiles, true, level);
  }
  trimTiles(tiles.length + foundTiles.length + diffTiles.length);
  missingTiles = missing;
  const now = performance.now();
  lastDrawMs = now - started;
  if (!firstPictureMs) firstPictureMs = now;
  if (missing > 0) {
    requestDraw();
  } else {
    if (!firstDrawMs) {
      firstDrawMs = now;
      sendBoardWork(board);
      window.setTimeout(prepareNames, 0);
    }
    if (searching && !searchPaintMs) searchPaintMs = Math.max(now - searchStarted, 0.01);
  }
  if (searching && !searchFirstMs && foundTiles.some((tile) => tile.done)) {
    searchFirstMs = Math.max(now - searchStarted, 0.01);
  }
  window.clearTimeout(countTimer);
  countTimer = window.setTimeout(countDrawn, COUNT_AFTER_MS);
  drawOverlay();
  // The status bar and the scale bar follow a moving view a few times a second.
  if (missing === 0 || now - statusWritten > STATUS_EVERY_MS) {
    statusWritten = now;
    updateScaleBar();
    updateStatus();
  }
}

/** Counts the shown terminals in view, for the status bar, once the view rests. */
function countDrawn() {
  const b = board;
  const t = transform();
  const grid = b.grid;
  const margin = b.reach;
  const width = canvas.width, height = canvas.height;
  const xa = (0 - t.ox) / t.mx, xb = (width - t.ox) / t.mx;
  const c0 = gridColumn(grid, Math.min(xa, xb) - margin), c1 = gridColumn(grid, Math.max(xa, xb) + margin);
  const r0 = gridRow(grid, (t.oy - height) / t.s - margin), r1 = gridRow(grid, t.oy / t.s + margin);
  const box = [0, 0, 0, 0];
  let count = 0;
  for (let r = r0; r <= r1; r++) {
    const to = grid.cellStart[r * grid.columns + c1 + 1];
    for (let k = grid.cellStart[r * grid.columns + c0]; k < to; k++) {
      const i = grid.cellItems[k];
      const p = b.placement[i];
      if (!placementShown[p] || !b.ranges[b.placementRange[p]]) continue;
      screenBox(t, i, box);
      if (box[2] < -1 || box[0] > width + 1 || box[3] < -1 || box[1] > height + 1) continue;
      count++;
    }
  }
  drawn = count;
  updateStatus();
}

// ---------------------------------------------------------------- drawing a tile's terminals
/** Fills a box of pixels of the target, clipped to it. */
function fillPixels(x0, y0, x1, y1, colour) {
  const width = target.width;
  const pixels = target.pixels;
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  if (x1 > width) x1 = width;
  if (y1 > target.height) y1 = target.height;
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

/** Sets the pixels of one shape, small on screen: the pixels whose centres lie in it, a
 *  rectangle turned by whole right angles (nearly all pads) as its box on the screen. */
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
  if (Math.abs(c * s) < 1e-9) {
    // Turned by whole right angles: its box on the screen.
    fillPixels(Math.round(sx - rx), Math.round(sy - ry), Math.max(Math.round(sx + rx), Math.round(sx - rx) + 1),
      Math.max(Math.round(sy + ry), Math.round(sy - ry) + 1), colour);
    return;
  }
  // Turned otherwise: row by row, the span of pixel centres inside the turned rectangle (on the
  // screen x may run mirrored and y runs down, which turns the same rectangle the other way:
  // its half extents along the directions (c, s) and (-s, c), as the screen sees them).
  const ux = t.mx > 0 ? c : -c, uy = -s;      // the screen direction of the rectangle's width
  const vx = t.mx > 0 ? -s : s, vy = -c;      // and of its height
  let any = false;
  for (let py = Math.ceil(sy - ry - 0.5); py <= Math.floor(sy + ry - 0.5); py++) {
    const dy = py + 0.5 - sy;
    // |dx * ux + dy * uy| <= w and |dx * vx + dy * vy| <= h, each a span of dx.
    let lo = -Infinity, hi = Infinity;
    for (const [a, b, half] of [[ux, uy, w], [vx, vy, h]]) {
      if (Math.abs(a) < 1e-12) {
        if (Math.abs(dy * b) > half) { lo = Infinity; break; }
        continue;
      }
      const p = (-half - dy * b) / a, q = (half - dy * b) / a;
      lo = Math.max(lo, Math.min(p, q));
      hi = Math.min(hi, Math.max(p, q));
    }
    const x0 = Math.ceil(sx + lo - 0.5), x1 = Math.floor(sx + hi - 0.5);
    if (x0 > x1) continue;
    fillPixels(x0, py, x1 + 1, py + 1, colour);
    any = true;
  }
  // A sliver between the pixel centres still marks the pixel of its centre.
  if (!any) fillPixels(Math.floor(sx), Math.floor(sy), Math.floor(sx) + 1, Math.floor(sy) + 1, colour);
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

/** Fills the terminals' shapes in one colour; a via gets the ring of its drill when it is
 *  large enough on screen to show one, so that vias stand apart from pins. */
function drawShapes(ctx, t, list, colour) {
  if (list.length === 0) return;
  ctx.fillStyle = colour;
  ctx.beginPath();
  for (const i of list) addShapes(ctx, t, i);
  ctx.fill();
  drawDrills(ctx, t, list, DRILL);
}

/** Found terminals large enough to show their shapes: in their colour, outlined. */
function drawFoundShapes(ctx, t, list, colour) {
  ctx.beginPath();
  for (const i of list) addShapes(ctx, t, i);
  ctx.strokeStyle = HIGHLIGHT;
  ctx.lineWidth = 2 * ratio();
  ctx.stroke();
  ctx.fillStyle = colour;
  ctx.fill();
  drawDrills(ctx, t, list, DRILL);
}

/** The drills of the terminals of the list that are at least VIA_RING_PIXELS across: a via's
 *  as a ring, of its drill where its pad gives one, else at 22 % of its pad; a through-hole
 *  pin's, where its pad gives a drill, as its hole. A drill as large as its pad is not drawn. */
function drawDrills(ctx, t, list, colour) {
  const b = board;
  const box = [0, 0, 0, 0];
  const holes = [];
  ctx.beginPath();
  let rings = false;
  for (const i of list) {
    const p = b.placement[i];
    const pad = b.placementInts[p * PLACEMENT_INTS + P_PAD];
    const via = b.placementIsVia[p] === 1;
    const drill = b.padDrill[pad] || 0;
    if (!via && !(drill > 0 && b.info.padTypes[pad] === 1)) continue;
    screenBox(t, i, box);
    const size = Math.min(box[2] - box[0], box[3] - box[1]);
    if (size < VIA_RING_PIXELS * ratio()) continue;
    const radius = drill > 0 ? drill * t.s / 2 : size * 0.22;
    if (2 * radius >= size - ratio()) continue;
    const sx = t.ox + t.mx * b.xy[2 * i], sy = t.oy - t.s * b.xy[2 * i + 1];
    if (!via) {
      holes.push(sx, sy, radius);
      continue;
    }
    ctx.moveTo(sx + radius, sy);
    ctx.arc(sx, sy, radius, 0, 2 * Math.PI);
    rings = true;
  }
  if (rings) {
    ctx.strokeStyle = colour;
    ctx.lineWidth = 1.5 * ratio();
    ctx.stroke();
  }
  if (holes.length === 0) return;
  ctx.beginPath();
  for (let k = 0; k < holes.length; k += 3) {
    ctx.moveTo(holes[k] + holes[k + 2], holes[k + 1]);
    ctx.arc(holes[k], holes[k + 1], holes[k + 2], 0, 2 * Math.PI);
  }
  ctx.fillStyle = colour;
  ctx.fill();
}

// ---------------------------------------------------------------- hover
let hovered = -1;
let pointer = null;   // last pointer position over the stage, CSS pixels

const PICK_SLACK_PIXELS = 4;     // how near (CSS pixels) a pad is picked when none is hit

/** How terminal i is drawn at a point of the screen (device pixels, view t): -1 when it does
 *  not cover the point; else 0 for an exact hit on what is drawn (its pads' turned rectangles
 *  and circles, or, for a pad too small on screen for them, its box of pixels or its mark),
 *  and for a miss, how far the point lies from its box on the screen (device pixels). The
 *  caller keeps the misses within its slack. */
function hitDistance(t, i, sx, sy, stretch, box) {
  const b = board;
  const p = b.placement[i];
  screenBox(t, i, box);
  // Within half a pixel of what the tiles draw, which rounds to whole pixels of their level.
  const tolerance = 0.5 * Math.max(1, stretch);
  const dx = Math.max(box[0] - sx, 0, sx - box[2]);
  const dy = Math.max(box[1] - sy, 0, sy - box[3]);
  const away = Math.hypot(dx, dy);
  if (b.placementDegenerate[p]) {
    // Its mark: a cross of MARK_PIXELS arms at its place.
    const mx = Math.abs(sx - (box[0] + box[2]) / 2), my = Math.abs(sy - (box[1] + box[3]) / 2);
    const arm = (MARK_PIXELS + 0.5) * stretch + tolerance;
    return (mx <= arm && my <= tolerance + 0.5 * stretch) || (my <= arm && mx <= tolerance + 0.5 * stretch) ? 0 : away;
  }
  const small = (box[2] - box[0]) / stretch < DETAIL_PIXELS && (box[3] - box[1]) / stretch < DETAIL_PIXELS;
  if (small || away > tolerance) return away <= tolerance ? 0 : away;
  // Its shapes, in board units around each shape's centre.
  let hit = false, shapes = 0;
  const slack = tolerance / t.s;
  visitShapes(t, i, function (_, view, circle, cx, cy, w, h, c, s) {
    shapes++;
    if (hit) return;
    const x = (sx - cx) / view.mx, y = (cy - sy) / view.s;
    if (circle) {
      hit = Math.hypot(x, y) <= w + slack;
    } else {
      const u = x * c + y * s, v = -x * s + y * c;
      hit = Math.abs(u) <= w + slack && Math.abs(v) <= h + slack;
    }
  }, null);
  if (shapes === 0) return away <= tolerance ? 0 : away;  // no shape shown: its box
  return hit ? 0 : Math.max(away, tolerance + 1e-6);
}

/** The terminal under a point of the stage (CSS pixels), the same for hover, click and tap: of
 *  those whose drawing covers the point, the one drawn on top (found terminals over the others,
 *  pads drawn as shapes over those drawn as pixels, the near side's ranges over the far side's,
 *  then the later in the grid's order); when none covers it, the nearest within a few pixels.
 *  -1 for none. */
function pick(x, y) {
  const b = board;
  if (!b || b.count === 0) return -1;
  const t = transform();
  const r = ratio();
  const sx = x * r, sy = y * r;
  const [bx, by] = boardPoint(x, y);
  const slack = PICK_SLACK_PIXELS * r;
  const stretch = t.s / levelScale(levelOf(t.s));
  const reach = b.reach + (slack + (MARK_PIXELS + 2) * stretch) / t.s;
  const grid = b.grid;
  const c0 = gridColumn(grid, bx - reach), c1 = gridColumn(grid, bx + reach);
  const r0 = gridRow(grid, by - reach), r1 = gridRow(grid, by + reach);
  const box = [0, 0, 0, 0];
  let best = -1, bestKey = -Infinity, bestAway = Infinity;
  const ranks = b.ranges.length + 2;
  for (let row = r0; row <= r1; row++) {
    const from = grid.cellStart[row * grid.columns + c0];
    const to = grid.cellStart[row * grid.columns + c1 + 1];
    for (let k = from; k < to; k++) {
      const i = grid.cellItems[k];
      const p = b.placement[i];
      if (!placementShown[p]) continue;
      const away = hitDistance(t, i, sx, sy, stretch, box);
      if (away > slack) continue;
      const large = (box[2] - box[0]) / stretch >= SHAPE_PIXELS || (box[3] - box[1]) / stretch >= SHAPE_PIXELS;
      const key = ((((found && found[i] ? 1 : 0) * 2 + (large ? 1 : 0)) * ranks + placementRank[p]) * grid.cellItems.length) + k;
      if (away < bestAway || (away === bestAway && key > bestKey)) {
        best = i;
        bestKey = key;
        bestAway = away;
      }
    }
  }
  return best;
}

let overlayUsed = false;

function drawOverlay() {
  const ctx = overlayContext;
  if (overlayUsed) ctx.clearRect(0, 0, overlay.width, overlay.height);
  overlayUsed = false;
  if (!board) return;
  if (drawSelection(ctx, transform())) overlayUsed = true;
  if (hovered < 0) return;
  overlayUsed = true;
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
  needNames();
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
  if (comparing()) rows.push(["Change", changeText(i)]);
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
