// quorbel-view: draws every terminal of one board on a canvas, to scale in the board's units
// with y up, and lets the user pan, zoom, switch layers, hover a pad and search.
//
// The page carries its board: "board-data" is a JSON record of names, layers and layer
// ranges, and each flat array (terminal locations, placements, components, pin names, nets; the
// placements' boxes and the pads' shapes) is the base64 of its little-endian bytes in an HTML
// comment of its own (see src/view/view_page.h and view_board.h for their layout).
"use strict";

(function () {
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
  const BACKGROUND = "#0d1117";
  const HIGHLIGHT = "#ffffff";
  const DIM_SHARE = 0.25;      // share of its own colour in a pad that a search leaves out
  const DETAIL_PIXELS = 4;     // pads smaller than this on screen are drawn as boxes of pixels
  const MARK_PIXELS = 2;       // arm of the cross that marks a terminal covering nothing
  const FOUND_PIXELS = 3;      // least half size of a found terminal drawn as pixels
  const VIA_RING_PIXELS = 9;   // least size on screen of a via that shows its drill ring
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
  const BASE64_VALUES = (function () {
    const digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const values = new Uint8Array(128);
    for (let i = 0; i < digits.length; i++) values[digits.charCodeAt(i)] = i;
    return values;
  })();

  /** The bytes of a base64 text from `start` on (padding and trailing white space allowed):
   *  by the browser's own decoder where it has one, else here. */
  function decodeBase64(text, start) {
    if (typeof Uint8Array.fromBase64 === "function") {
      try {
        return Uint8Array.fromBase64(text.slice(start).trim());
      } catch (error) {
        // A text it refuses is decoded below, as far as it goes.
      }
    }
    let end = text.length;
    while (end > start) {
      const c = text.charCodeAt(end - 1);
      if (c !== 61 && c > 32) break;
      end--;
    }
    const bytes = new Uint8Array(Math.floor((end - start) * 3 / 4));
    const v = BASE64_VALUES;
    const whole = end - (end - start) % 4;
    let out = 0;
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
    return bytes;
  }

  const ARRAY_KINDS = { f64: Float64Array, f32: Float32Array, i32: Int32Array, u16: Uint16Array, u8: Uint8Array };

  /** The arrays of the page: each an HTML comment in "board-arrays" whose first line is
   *  "array id=NAME kind=KIND length=N ..." and whose rest is base64. Name -> comment node. */
  function findArrays() {
    const arrays = new Map();
    const holder = document.getElementById("board-arrays");
    if (!holder) return arrays;
    for (const node of holder.childNodes) {
      if (node.nodeType !== Node.COMMENT_NODE) continue;
      const text = node.data;
      const line = text.indexOf("\n");
      const header = {};
      for (const part of text.slice(0, line < 0 ? text.length : line).split(" ")) {
        const equals = part.indexOf("=");
        if (equals > 0) header[part.slice(0, equals)] = part.slice(equals + 1);
      }
      if (header.id) arrays.set(header.id, { node: node, header: header, start: line < 0 ? text.length : line + 1 });
    }
    return arrays;
  }

  /** The values of one array as the board has them, its packing undone (see
   *  src/view/view_pack.h). Its text is let go: it is not needed again. */
  function readArray(arrays, id, terminals) {
    const found = arrays.get(id);
    if (!found) return new Int32Array(0);
    const header = found.header;
    const Kind = ARRAY_KINDS[header.kind] || Int32Array;
    const bytes = decodeBase64(found.node.data, found.start);
    found.node.data = "";
    const length = Math.min(Number(header.length) || 0, Math.floor(bytes.length / Kind.BYTES_PER_ELEMENT));
    const packed = new Kind(bytes.buffer, 0, length);
    if (header.decimals !== undefined) {
      // Whole numbers of a decimal step: dividing gives back the very values.
      const scale = Math.pow(10, Number(header.decimals));
      const values = new Float64Array(length);
      for (let i = 0; i < length; i++) values[i] = packed[i] / scale;
      return values;
    }
    if (header.shift !== undefined) {
      const values = new Int32Array(length);
      for (let i = 0; i < length; i++) values[i] = packed[i] - 1;
      return values;
    }
    if (header.runs !== undefined) {
      // Pairs of a run's first position and its value, up to the last terminal.
      const values = new Int32Array(terminals);
      for (let r = 0; r + 1 < length; r += 2) {
        const end = r + 2 < length ? Math.min(packed[r + 2], terminals) : terminals;
        values.fill(packed[r + 1], Math.max(0, packed[r]), end);
      }
      return values;
    }
    return packed;
  }

  function readBoard() {
    const info = JSON.parse(document.getElementById("board-data").textContent);
    const arrays = findArrays();
    const b = {
      info: info,
      xy: readArray(arrays, "terminal-xy"),
      placement: readArray(arrays, "terminal-placement"),
      component: readArray(arrays, "terminal-component", info.terminals),
      pin: readArray(arrays, "terminal-pin"),
      net: readArray(arrays, "terminal-net"),
      placementInts: readArray(arrays, "placement-ints"),
      placementBoxes: readArray(arrays, "placement-boxes"),
      shapeReals: readArray(arrays, "shape-reals"),
      shapeInts: readArray(arrays, "shape-ints"),
    };
    document.getElementById("board-arrays").remove();
    // A page cut short shows the terminals that it still holds whole.
    b.count = Math.min(b.placement.length, b.xy.length >> 1, b.component.length, b.pin.length,
      b.net.length);
    b.placements = Math.min(b.placementInts.length / PLACEMENT_INTS, b.placementBoxes.length / 4) | 0;
    return b;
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
      reach = Math.max(reach, Math.abs(x0), Math.abs(y0), Math.abs(x1), Math.abs(y1));
    }
    b.reach = reach;

    // Ranges: kind, colours, counts.
    const background = parseColour(BACKGROUND);
    const used = {};
    b.ranges = info.ranges.map(function (r, index) {
      const kind = PALETTES[r[2]] ? r[2] : "unknown";
      const palette = PALETTES[kind];
      const turn = used[kind] || 0;
      used[kind] = turn + 1;
      const rgb = parseColour(palette[turn % palette.length]);
      const dim = mix(rgb, background, DIM_SHARE);
      return {
        index: index, first: r[0], last: r[1], kind: kind,
        colour: cssColour(rgb), dim: cssColour(dim),
        pixel: pixelColour(rgb), dimPixel: pixelColour(dim),
        count: 0, pins: 0, vias: 0,
      };
    });
    b.pinCount = 0;
    b.viaCount = 0;
    for (let i = 0; i < b.count; i++) {
      const p = b.placement[i];
      const range = b.ranges[b.placementRange[p]];
      if (!range) continue;
      range.count++;
      if (b.placementIsVia[p]) { range.vias++; b.viaCount++; } else { range.pins++; b.pinCount++; }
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
    return b;
  }

  /** A spatial grid over the terminals' locations: the terminals of each cell stand together in
   *  `cellItems`, from `cellStart[cell]` to `cellStart[cell + 1]`. A view visits only its cells. */
  function buildGrid(b) {
    const bounds = b.info.bounds;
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
      cellStart: new Int32Array(columns * rows + 1), cellItems: new Int32Array(b.count),
    };
    const cellOf = new Int32Array(b.count);
    const start = grid.cellStart;
    for (let i = 0; i < b.count; i++) {
      const cell = gridCell(grid, b.xy[2 * i], b.xy[2 * i + 1]);
      cellOf[i] = cell;
      start[cell + 1]++;
    }
    for (let c = 0; c < columns * rows; c++) start[c + 1] += start[c];
    const fill = start.slice(0, columns * rows);
    for (let i = 0; i < b.count; i++) grid.cellItems[fill[cellOf[i]]++] = i;
    b.grid = grid;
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
    const bounds = info().bounds;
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
    if (all) {
      list = grid.cellItems;
      total = b.count;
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

  /** Adds the shown shapes of terminal i to the current path. The shapes are in the pad's
   *  own frame: they are mirrored and turned as the placement of the pad's extent is (side 2
   *  mirrors x and turns the other way), then moved to the terminal's location. */
  function addShapes(ctx, t, i) {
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
      const cx = x + ox * c - oy * s;
      const cy = y + ox * s + oy * c;
      const w = reals[k * SHAPE_REALS + 2] / 2;
      const h = reals[k * SHAPE_REALS + 3] / 2;
      const sx = t.ox + t.mx * cx;
      const sy = t.oy - t.s * cy;
      if (b.shapeInts[k * SHAPE_INTS] === SHAPE_CIRCLE) {
        const radius = w * t.s;
        // Every shape goes round the same way on the screen, so overlapping shapes fill as one.
        ctx.moveTo(sx + radius, sy);
        ctx.arc(sx, sy, radius, 0, 2 * Math.PI, t.mx > 0);
        continue;
      }
      // Corners in board units around the centre, turned (a rectangle is its own mirror
      // image), then to the screen.
      for (let n = 0; n < 4; n++) {
        const u = n === 1 || n === 2 ? w : -w;
        const v = n >= 2 ? h : -h;
        const px = sx + t.mx * (u * c - v * s);
        const py = sy - t.s * (u * s + v * c);
        if (n === 0) ctx.moveTo(px, py); else ctx.lineTo(px, py);
      }
      ctx.closePath();
    }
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

  // ---------------------------------------------------------------- search
  let nameIndex = null;

  function lowerNames(list) { return list.map((name) => name.toLowerCase()); }

  /** The names of one kind that the query matches: all equal to it (ignoring case), or, when
   *  none is, all that contain it. */
  function matchNames(lower, query) {
    const exact = [];
    for (let k = 0; k < lower.length; k++) if (lower[k] === query) exact.push(k);
    return exact;
  }
  function containNames(lower, query) {
    const some = [];
    for (let k = 0; k < lower.length; k++) if (lower[k].includes(query)) some.push(k);
    return some;
  }

  /** Finds the terminals of the components, nets and pads that the text names; "net:",
   *  "comp:" or "pad:" before the name looks at one kind only. */
  function runSearch(text) {
    state.search = text;
    const result = document.getElementById("search-result");
    const query = text.trim().toLowerCase();
    if (!board || query === "") {
      found = null;
      foundCount = 0;
      result.textContent = "";
      return;
    }
    const data = info();
    if (!nameIndex) {
      nameIndex = { component: lowerNames(data.components), net: lowerNames(data.nets), pad: lowerNames(data.pads) };
    }
    let kinds = ["component", "net", "pad"];
    let name = query;
    const prefix = /^(net|comp|component|pad):\s*/.exec(query);
    if (prefix) {
      kinds = [prefix[1] === "comp" ? "component" : prefix[1]];
      name = query.slice(prefix[0].length);
    }
    let matches = {};
    let total = 0;
    for (const kind of kinds) { matches[kind] = matchNames(nameIndex[kind], name); total += matches[kind].length; }
    let how = "";
    if (total === 0 && name !== "") {
      for (const kind of kinds) { matches[kind] = containNames(nameIndex[kind], name); total += matches[kind].length; }
      how = "containing ";
    }
    const b = board;
    const sets = {};
    for (const kind of ["component", "net", "pad"]) {
      const size = kind === "component" ? data.components.length : kind === "net" ? data.nets.length : data.pads.length;
      sets[kind] = new Uint8Array(size + 1);
      for (const k of matches[kind] || []) sets[kind][k] = 1;
    }
    const placementFound = new Uint8Array(b.placements);
    for (let p = 0; p < b.placements; p++) {
      placementFound[p] = sets.pad[b.placementInts[p * PLACEMENT_INTS + P_PAD]];
    }
    found = new Uint8Array(b.count);
    foundCount = 0;
    for (let i = 0; i < b.count; i++) {
      const c = b.component[i], n = b.net[i];
      if ((c >= 0 && sets.component[c]) || (n >= 0 && sets.net[n]) || placementFound[b.placement[i]]) {
        found[i] = 1;
        foundCount++;
      }
    }
    const parts = [];
    for (const kind of ["component", "net", "pad"]) {
      const list = matches[kind] || [];
      if (list.length === 1 && how === "") parts.push(kind + " " + data[kind === "component" ? "components" : kind + "s"][list[0]]);
      else if (list.length > 0) parts.push(list.length + " " + kind + (kind === "component" ? "s " : "s ") + how + "“" + name + "”");
    }
    result.textContent = parts.length === 0 ? "nothing found" :
      parts.join(", ") + ": " + foundCount.toLocaleString("en-US") + " terminal" + (foundCount === 1 ? "" : "s");
  }

  /** Zooms to the found terminals, leaving room around them. */
  function zoomToFound() {
    if (!found || foundCount === 0) return;
    const b = board;
    let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity, size = 0;
    for (let i = 0; i < b.count; i++) {
      if (!found[i]) continue;
      const p = b.placement[i];
      const x = b.xy[2 * i], y = b.xy[2 * i + 1];
      const boxes = b.placementBoxes;
      x0 = Math.min(x0, x + boxes[4 * p], x);
      y0 = Math.min(y0, y + boxes[4 * p + 1], y);
      x1 = Math.max(x1, x + boxes[4 * p + 2], x);
      y1 = Math.max(y1, y + boxes[4 * p + 3], y);
      size = Math.max(size, boxes[4 * p + 2] - boxes[4 * p], boxes[4 * p + 3] - boxes[4 * p + 1]);
    }
    const bounds = info().bounds;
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

  /** The state as a fragment: view=cx,cy,scale, side=bottom, layer=visible layers (only when
   *  some are off), pins=off, vias=off, search=text. */
  function fragmentOf() {
    const parts = [];
    if (state.search.trim() !== "") parts.push("search=" + encodePart(state.search.trim()));
    if (state.hiddenLayers.size > 0) {
      const names = [];
      for (const layer of info().artworkLayers) {
        if (layer.physical >= 0 && layerShown(layer.physical)) names.push(layer.name);
      }
      const covered = new Set(info().artworkLayers.map((layer) => layer.physical));
      for (const [index, name] of board.layerNames) {
        if (!covered.has(index) && layerShown(index)) names.push(name);
      }
      if (board.strayShapes > 0 && !state.hiddenLayers.has(STRAY)) names.push(STRAY);
      parts.push("layer=" + (names.length ? names.map(encodePart).join(",") : "none"));
    }
    if (state.mirrored) parts.push("side=bottom");
    if (!state.showPins) parts.push("pins=off");
    if (!state.showVias) parts.push("vias=off");
    const digits = (v) => Number(v.toPrecision(8)).toString();
    parts.push("view=" + [state.cx, state.cy, state.scale].map(digits).join(","));
    return parts.join("&");
  }

  function writeFragment() {
    window.clearTimeout(fragmentTimer);
    fragmentTimer = window.setTimeout(function () {
      const text = fragmentOf();
      if (text === fragmentWritten) return;
      fragmentWritten = text;
      try {
        window.history.replaceState(null, "", "#" + text);
      } catch (error) {
        // Some browsers refuse it for pages opened from disk; the state then stays unwritten.
      }
    }, 250);
  }

  function readFragment() {
    const values = {};
    const text = window.location.hash.replace(/^#/, "");
    for (const part of text.split("&")) {
      if (!part) continue;
      const equals = part.indexOf("=");
      const key = equals < 0 ? part : part.slice(0, equals);
      let value = equals < 0 ? "" : part.slice(equals + 1);
      try { value = decodeURIComponent(value.replace(/\+/g, " ")); } catch (error) { /* taken as written */ }
      values[key] = value;
    }
    return values;
  }

  /** Sets the state from the fragment; true if it gave a view. */
  function applyFragment() {
    const values = readFragment();
    fragmentWritten = window.location.hash.replace(/^#/, "");
    state.mirrored = values.side === "bottom";
    state.showPins = values.pins !== "off";
    state.showVias = values.vias !== "off";
    state.hiddenLayers = new Set();
    if (values.layer !== undefined) {
      const wanted = new Set(values.layer.split(",").map((name) => name.trim().toLowerCase()));
      const shown = new Set();
      for (const layer of info().artworkLayers) {
        if (wanted.has(layer.name.toLowerCase()) && layer.physical >= 0) shown.add(layer.physical);
      }
      for (const [index, name] of board.layerNames) {
        if (wanted.has(String(name).toLowerCase()) || wanted.has(String(index))) shown.add(index);
      }
      for (const index of board.layerNames.keys()) if (!shown.has(index)) state.hiddenLayers.add(index);
      if (!wanted.has(STRAY)) state.hiddenLayers.add(STRAY);
    }
    const search = values.search || "";
    document.getElementById("search").value = search;
    runSearch(search);
    const view = (values.view || "").split(",").map(Number);
    if (view.length === 3 && view.every(Number.isFinite) && view[2] > 0) {
      state.cx = view[0];
      state.cy = view[1];
      state.scale = view[2];
      return true;
    }
    return false;
  }

  // ---------------------------------------------------------------- panel
  function switchItem(list, label, count, checked, swatch, onChange, extraClass) {
    const item = document.createElement("li");
    if (extraClass) item.className = extraClass;
    const labelElement = document.createElement("label");
    const box = document.createElement("input");
    box.type = "checkbox";
    box.checked = checked;
    box.addEventListener("change", () => onChange(box.checked));
    labelElement.appendChild(box);
    if (swatch) labelElement.appendChild(swatch);
    const name = document.createElement("span");
    name.className = "name";
    name.textContent = label;
    name.title = label;
    labelElement.appendChild(name);
    if (count !== null) {
      const number = document.createElement("span");
      number.className = "count";
      number.textContent = count.toLocaleString("en-US");
      labelElement.appendChild(number);
    }
    item.appendChild(labelElement);
    list.appendChild(item);
    return { item: item, box: box };
  }

  function swatch(colour, kind) {
    const element = document.createElement("span");
    element.className = "swatch" + (kind ? " " + kind : "");
    if (colour) element.style.background = colour;
    return element;
  }

  let layerSwitches = [];

  /** The legend of layer ranges (each with its colour and count), the pin and via switches and
   *  the layer switches. */
  function buildPanel() {
    const b = board;
    const data = info();
    const legend = document.getElementById("legend");
    legend.textContent = "";
    const ordered = b.ranges.slice().sort((a, c) =>
      Object.keys(PALETTES).indexOf(a.kind) - Object.keys(PALETTES).indexOf(c.kind) || a.first - c.first || a.last - c.last);
    for (const range of ordered) {
      const item = document.createElement("li");
      item.className = "range";
      item.dataset.range = range.first + "," + range.last;
      item.dataset.kind = range.kind;
      item.dataset.colour = range.colour;
      item.dataset.dim = range.dim;
      item.dataset.count = String(range.count);
      const label = document.createElement("label");
      label.appendChild(swatch(range.colour));
      const name = document.createElement("span");
      name.className = "name";
      name.textContent = rangeText(range);
      name.title = name.textContent;
      label.appendChild(name);
      const count = document.createElement("span");
      count.className = "count";
      count.textContent = range.count.toLocaleString("en-US");
      label.appendChild(count);
      item.appendChild(label);
      legend.appendChild(item);
    }
    if (b.ranges.length === 0) {
      const item = document.createElement("li");
      item.className = "empty";
      item.textContent = "no terminals";
      legend.appendChild(item);
    }

    const kinds = document.getElementById("kinds");
    kinds.textContent = "";
    const pins = switchItem(kinds, "Pins (filled)", b.pinCount, state.showPins, swatch(null, "pin"),
      (on) => { state.showPins = on; changed(); });
    const vias = switchItem(kinds, "Vias (ringed)", b.viaCount, state.showVias, swatch(null, "via"),
      (on) => { state.showVias = on; changed(); });
    layerSwitches = [{ box: pins.box, get: () => state.showPins }, { box: vias.box, get: () => state.showVias }];

    const artwork = document.getElementById("artwork-layers");
    artwork.textContent = "";
    for (const layer of data.artworkLayers) {
      const tied = layer.physical >= 0 && b.layerNames.has(layer.physical);
      const label = layer.name + " · " + (tied ? layerName(layer.physical) : "no physical layer");
      const entry = switchItem(artwork, label, null, tied && layerShown(layer.physical), null,
        (on) => setLayer(layer.physical, on), tied ? "" : "empty");
      entry.box.disabled = !tied;
      entry.item.title = layer.names;
      layerSwitches.push({ box: entry.box, item: entry.item, get: () => tied && layerShown(layer.physical) });
    }
    if (data.artworkLayers.length === 0) {
      const item = document.createElement("li");
      item.className = "empty";
      item.textContent = "none read";
      artwork.appendChild(item);
    }

    const physical = document.getElementById("physical-layers");
    physical.textContent = "";
    const shapesOn = new Map();
    for (let k = 0; k < b.shapeCount; k++) {
      const layer = b.shapeInts[k * SHAPE_INTS + 1];
      shapesOn.set(layer, (shapesOn.get(layer) || 0) + 1);
    }
    for (const [index, name] of b.layerNames) {
      const entry = switchItem(physical, index + " · " + name, null, layerShown(index), null,
        (on) => setLayer(index, on), shapesOn.has(index) ? "" : "empty");
      layerSwitches.push({ box: entry.box, item: entry.item, get: () => layerShown(index) });
    }
    if (b.strayShapes > 0) {
      const entry = switchItem(physical, "layers the tech file does not name", null, layerShown(undefined),
        null, (on) => setLayer(STRAY, on), "");
      layerSwitches.push({ box: entry.box, item: entry.item, get: () => !state.hiddenLayers.has(STRAY) });
    }
    buildCounts();
  }

  function buildCounts() {
    const data = info();
    const c = data.counts;
    const rows = [
      ["Terminals", data.terminals],
      ["Components", c.components],
      ["not placed", c.unplacedComponents, c.unplacedComponents > 0],
      ["Pins of placed parts", c.pins],
      ["pins drawn", c.pinTerminals],
      ["pins with a net", c.pinsWithNet],
      ["Vias", c.vias],
      ["vias drawn", c.viaTerminals],
      ["Nets", data.nets.length],
      ["Pads", data.pads.length],
      ["Physical layers", data.physicalLayers.length, data.physicalLayers.length === 0],
      ["Units", data.units || "none named", !data.units],
    ];
    const missing = c.pins - c.pinTerminals + c.vias - c.viaTerminals;
    if (missing > 0) rows.splice(1, 0, ["without a known pad", missing, true]);
    const list = document.getElementById("read-counts");
    list.textContent = "";
    for (const [label, value, warning] of rows) {
      const term = document.createElement("dt");
      term.textContent = label;
      const detail = document.createElement("dd");
      detail.textContent = typeof value === "number" ? value.toLocaleString("en-US") : value;
      if (warning) {
        term.className = "warning";
        detail.className = "warning";
      }
      list.append(term, detail);
    }
  }

  function refreshSwitches() {
    for (const entry of layerSwitches) {
      entry.box.checked = entry.get();
      if (entry.item && !entry.item.classList.contains("empty")) entry.item.classList.toggle("off", !entry.box.checked);
    }
  }

  function setLayer(index, on) {
    if (index === undefined || index === null) return;
    if (on) state.hiddenLayers.delete(index); else state.hiddenLayers.add(index);
    changed();
  }

  /** After a change of switches: what is shown, the panel, the picture and the address. */
  function changed() {
    updateShown();
    refreshSwitches();
    document.getElementById("side").textContent = state.mirrored ? "Bottom view" : "Top view";
    requestDraw();
    writeFragment();
  }

  // ---------------------------------------------------------------- status and scale bar
  function updateStatus() {
    const status = document.getElementById("status");
    const data = info();
    const units = data.units || "units";
    const parts = [
      drawn.toLocaleString("en-US") + " of " + board.count.toLocaleString("en-US") + " terminals drawn in " +
        lastDrawMs.toFixed(1) + " ms",
      formatScale(state.scale) + " px/" + (data.units || "unit"),
      state.mirrored ? "bottom view (mirrored)" : "top view",
    ];
    if (found) parts.push(foundCount.toLocaleString("en-US") + " found");
    if (pointer) {
      const [x, y] = boardPoint(pointer[0], pointer[1]);
      parts.push("x " + x.toFixed(2) + ", y " + y.toFixed(2) + " " + units);
    }
    status.textContent = parts.join(" · ");
    const rect = canvas.getBoundingClientRect();
    const d = status.dataset;
    d.total = String(board.count);
    d.drawn = String(drawn);
    d.found = found ? String(foundCount) : "";
    d.drawMs = lastDrawMs.toFixed(2);
    d.firstDrawMs = firstDrawMs.toFixed(1);
    // Since the page began to load: its text read up to the script, the data decoded and
    // prepared, the first picture drawn.
    d.scriptMs = timings.script.toFixed(1);
    d.decodeMs = timings.decode.toFixed(1);
    d.prepareMs = timings.prepare.toFixed(1);
    d.readyMs = timings.ready.toFixed(1);
    d.view = [state.cx, state.cy, state.scale].join(" ");
    d.mirrored = state.mirrored ? "1" : "0";
    d.canvas = [rect.left, rect.top, rect.width, rect.height].join(" ");
    d.window = [window.innerWidth, window.innerHeight].join(" ");
    d.background = BACKGROUND;
  }

  function formatScale(scale) {
    return scale >= 10 ? scale.toFixed(1) : scale >= 0.01 ? scale.toPrecision(3) : scale.toExponential(2);
  }

  /** A bar of a round length in board units, about a tenth of the stage wide. */
  function updateScaleBar() {
    const bar = document.getElementById("scale-bar");
    const wanted = stage.clientWidth / 8 / state.scale;
    const power = Math.pow(10, Math.floor(Math.log10(wanted)));
    const step = [1, 2, 5, 10].find((m) => m * power >= wanted) * power;
    bar.style.width = Math.round(step * state.scale) + "px";
    bar.firstElementChild.textContent = Number(step.toPrecision(6)) + " " + (info().units || "units");
  }

  // ---------------------------------------------------------------- input
  const pointers = new Map();
  let pinch = null;

  function stagePoint(event) {
    const rect = stage.getBoundingClientRect();
    return [event.clientX - rect.left, event.clientY - rect.top];
  }

  /** Zooms by a factor keeping the board point under (x, y) in place. */
  function zoomAt(x, y, factor) {
    const [bx, by] = boardPoint(x, y);
    state.scale = Math.min(Math.max(state.scale * factor, 1e-9), 1e9);
    const [ax, ay] = boardPoint(x, y);
    state.cx += bx - ax;
    state.cy += by - ay;
    viewChanged();
  }

  function panBy(dx, dy) {
    state.cx -= (state.mirrored ? -dx : dx) / state.scale;
    state.cy += dy / state.scale;
    viewChanged();
  }

  function viewChanged() {
    requestDraw();
    writeFragment();
  }

  function setupInput() {
    stage.addEventListener("pointerdown", function (event) {
      stage.setPointerCapture(event.pointerId);
      pointers.set(event.pointerId, stagePoint(event));
      if (pointers.size === 2) {
        const [a, b] = [...pointers.values()];
        pinch = { distance: Math.hypot(a[0] - b[0], a[1] - b[1]) };
      }
      stage.classList.add("dragging");
    });
    stage.addEventListener("pointermove", function (event) {
      const point = stagePoint(event);
      pointer = point;
      const last = pointers.get(event.pointerId);
      if (!last) {
        hoverAt(point[0], point[1]);
        updateStatus();
        return;
      }
      pointers.set(event.pointerId, point);
      if (pointers.size >= 2 && pinch) {
        const [a, b] = [...pointers.values()];
        const distance = Math.hypot(a[0] - b[0], a[1] - b[1]);
        if (pinch.distance > 0) zoomAt((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, distance / pinch.distance);
        pinch.distance = distance;
      } else {
        panBy(point[0] - last[0], point[1] - last[1]);
      }
      hovered = -1;
      showTooltip();
    });
    const release = function (event) {
      pointers.delete(event.pointerId);
      if (pointers.size < 2) pinch = null;
      if (pointers.size === 0) stage.classList.remove("dragging");
    };
    stage.addEventListener("pointerup", release);
    stage.addEventListener("pointercancel", release);
    stage.addEventListener("pointerleave", function () {
      pointer = null;
      hovered = -1;
      drawOverlay();
      showTooltip();
    });
    stage.addEventListener("wheel", function (event) {
      event.preventDefault();
      const lines = event.deltaMode === 1 ? 16 : event.deltaMode === 2 ? 400 : 1;
      const [x, y] = stagePoint(event);
      zoomAt(x, y, Math.exp(-event.deltaY * lines * 0.0015));
    }, { passive: false });
    stage.addEventListener("dblclick", function (event) {
      const [x, y] = stagePoint(event);
      zoomAt(x, y, event.shiftKey ? 0.5 : 2);
    });

    document.getElementById("fit").addEventListener("click", function () { fitBoard(); viewChanged(); });
    document.getElementById("side").addEventListener("click", toggleSide);
    document.getElementById("panel-toggle").addEventListener("click", function () {
      document.getElementById("panel").classList.toggle("closed");
      requestDraw();
    });
    document.getElementById("layers-all").addEventListener("click", function () {
      state.hiddenLayers.clear();
      changed();
    });
    document.getElementById("layers-none").addEventListener("click", function () {
      for (const index of board.layerNames.keys()) state.hiddenLayers.add(index);
      state.hiddenLayers.add(STRAY);
      changed();
    });
    const search = document.getElementById("search");
    document.getElementById("search-form").addEventListener("submit", function (event) {
      event.preventDefault();
      runSearch(search.value);
      zoomToFound();
      viewChanged();
    });
    search.addEventListener("input", function () {
      if (search.value.trim() === "" && found) {
        runSearch("");
        viewChanged();
      }
    });
    window.addEventListener("keydown", onKey);
    window.addEventListener("hashchange", function () {
      if (window.location.hash.replace(/^#/, "") === fragmentWritten) return;
      const hadView = applyFragment();
      if (!hadView) {
        if (found && foundCount > 0) zoomToFound(); else fitBoard();
      }
      changed();
    });
    // A new size is drawn at once, before the browser paints the stretched old picture.
    if (window.ResizeObserver) new ResizeObserver(() => draw()).observe(stage);
    else window.addEventListener("resize", draw);
  }

  function toggleSide() {
    // The board point at the centre stays there.
    state.mirrored = !state.mirrored;
    changed();
  }

  function onKey(event) {
    const search = document.getElementById("search");
    if (document.activeElement === search) {
      if (event.key === "Escape") {
        search.value = "";
        runSearch("");
        search.blur();
        viewChanged();
      }
      return;
    }
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    const w = stage.clientWidth, h = stage.clientHeight;
    switch (event.key) {
      case "f": case "F": fitBoard(); viewChanged(); break;
      case "b": case "B": toggleSide(); break;
      case "+": case "=": zoomAt(w / 2, h / 2, 1.5); break;
      case "-": case "_": zoomAt(w / 2, h / 2, 1 / 1.5); break;
      case "ArrowLeft": panBy(w / 8, 0); break;
      case "ArrowRight": panBy(-w / 8, 0); break;
      case "ArrowUp": panBy(0, h / 8); break;
      case "ArrowDown": panBy(0, -h / 8); break;
      case "/": event.preventDefault(); search.focus(); search.select(); break;
      case "Escape":
        search.value = "";
        runSearch("");
        viewChanged();
        break;
      default: return;
    }
  }

  // ---------------------------------------------------------------- start
  function start() {
    const message = document.getElementById("message");
    timings.script = performance.now();
    try {
      const data = readBoard();
      timings.decode = performance.now() - timings.script;
      board = prepareBoard(data);
      timings.prepare = performance.now() - timings.script - timings.decode;
    } catch (error) {
      message.textContent = "This page's board data could not be read: " + error.message;
      document.getElementById("status").textContent = "no board";
      return;
    }
    timings.ready = performance.now();
    const data = info();
    document.getElementById("board-title").textContent = data.title;
    document.getElementById("board-title").title = data.title + " · quorbel-view " + data.version;
    const hadView = applyFragment();
    updateShown();
    buildPanel();
    refreshSwitches();
    document.getElementById("side").textContent = state.mirrored ? "Bottom view" : "Top view";
    fitCanvas();
    if (!hadView) {
      if (found && foundCount > 0) zoomToFound(); else fitBoard();
    }
    if (board.count === 0) {
      message.textContent = "No terminals: nothing placed was read. The panel tells what was.";
    } else {
      message.hidden = true;
    }
    setupInput();
    draw();
  }

  start();
})();
