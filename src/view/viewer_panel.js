// quorbel-view, the board page's script, part 7 of 7: the side panel (legend, switches, counts),
// the status bar, the user's input, and the start of the page.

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

/** Says in the list that it has no entries. */
function emptyItem(list, text) {
  const item = document.createElement("li");
  item.className = "empty";
  item.textContent = text;
  list.appendChild(item);
}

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
    item.dataset.index = String(range.index);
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
    emptyItem(legend, "no terminals");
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
    emptyItem(artwork, "none read");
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
    ["Nets", Array.isArray(data.nets) ? data.nets.length : "being read…"],
    ["Pads", data.padTypes.length],
    ["Physical layers", data.physicalLayers.length, data.physicalLayers.length === 0],
    ["Units", data.units || "none named", !data.units],
  ];
  const missing = c.pins - c.pinTerminals + c.vias - c.viaTerminals;
  if (missing > 0) rows.splice(1, 0, ["without a known pad", missing, true]);
  if (board.undrawable > 0) rows.splice(1, 0, ["too far out to draw", board.undrawable, true]);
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
  unknownLayers = [];
  changed();
}

/** After a change of switches: what is shown, the panel, the picture and the address. */
function changed() {
  updateShown();
  refreshSwitches();
  refreshDiffSwitches();
  document.getElementById("side").textContent = state.mirrored ? "Bottom view" : "Top view";
  showUnknownLayers();
  requestDraw();
  flushFragment();
}

/** Tells, over the board, of the words of the address that name no layer. */
function showUnknownLayers() {
  const message = document.getElementById("message");
  if (unknownLayers.length === 0) {
    if (message.dataset.layers) message.hidden = true;
    delete message.dataset.layers;
    return;
  }
  message.dataset.layers = unknownLayers.join(",");
  message.textContent = unknownLayersText() + ": the board shows " + layersText() + ".";
  message.hidden = false;
}

function unknownLayersText(small) {
  return (small ? "u" : "U") + (unknownLayers.length === 1 ? "nknown layer " : "nknown layers ") +
    unknownLayers.map((word) => "“" + word + "”").join(", ");
}

// The shown found terminals, counted once per search and setting of the switches.
let foundShownKey = "";
let foundShown = 0;

/** How many found terminals the switches leave shown. */
function countFoundShown() {
  const key = foundSetting + ":" + tileSetting;
  if (key === foundShownKey) return foundShown;
  foundShownKey = key;
  foundShown = 0;
  if (!found) return 0;
  const placement = board.placement;
  // With every placement shown, every found terminal is (once the board is known to name a
  // placement for each): no pass over a million terminals after each search.
  if (board.allPlaced === undefined) {
    board.allPlaced = true;
    for (let i = 0; i < board.count; i++) {
      if (!(placement[i] >= 0 && placement[i] < board.placements)) board.allPlaced = false;
    }
  }
  if (board.allPlaced && placementShown.indexOf(0) < 0) return (foundShown = foundCount);
  for (let i = 0; i < board.count; i++) if (found[i] && placementShown[placement[i]]) foundShown++;
  return foundShown;
}

// ---------------------------------------------------------------- status and scale bar
function updateStatus() {
  const status = document.getElementById("status");
  const data = info();
  const units = data.units || "units";
  const shownFound = countFoundShown();
  const parts = [
    drawn.toLocaleString("en-US") + " of " + counted(board.count, "terminal") + " drawn in " +
      lastDrawMs.toFixed(1) + " ms",
    formatScale(state.scale) + " px/" + (data.units || "unit"),
    state.mirrored ? "bottom view (mirrored)" : "top view",
  ];
  if (found) {
    parts.push(foundCount.toLocaleString("en-US") + " found" +
      (shownFound === foundCount ? "" : ", " + shownFound.toLocaleString("en-US") + " shown"));
  }
  if (unknownLayers.length > 0) parts.push(unknownLayersText(true));
  if (missingTiles > 0) parts.push("drawing…");
  if (board.undrawable > 0) {
    parts.push(counted(board.undrawable, "terminal") + " could not be drawn: too far out");
  }
  if (pointer) {
    const [x, y] = boardPoint(pointer[0], pointer[1]);
    parts.push("x " + x.toFixed(2) + ", y " + y.toFixed(2) + " " + units);
  }
  status.textContent = parts.join(" · ");
  const rect = canvas.getBoundingClientRect();
  const d = status.dataset;
  d.total = String(board.count);
  d.undrawable = String(board.undrawable);
  d.drawn = String(drawn);
  d.found = found ? String(foundCount) : "";
  d.foundShown = found ? String(shownFound) : "";
  const label = describeView();
  if (canvas.getAttribute("aria-label") !== label) canvas.setAttribute("aria-label", label);
  d.drawMs = lastDrawMs.toFixed(2);
  d.firstDrawMs = firstDrawMs.toFixed(1);
  d.firstPictureMs = firstPictureMs.toFixed(1);
  d.pending = String(missingTiles);
  d.searchMs = searchPaintMs.toFixed(1);
  d.searchFirstMs = searchFirstMs.toFixed(1);
  d.searchAt = searchStarted.toFixed(1);
  d.frames = String(frameNumber);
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
  viewMoved();
  requestDraw();
  writeFragment();
}

/** A press that has not moved (more than CLICK_PIXELS) yet: a click or tap, not a drag. */
let press = null;
const CLICK_PIXELS = 5;

function setupInput() {
  stage.addEventListener("pointerdown", function (event) {
    stage.setPointerCapture(event.pointerId);
    pointers.set(event.pointerId, stagePoint(event));
    press = pointers.size === 1 && event.button === 0 ? { id: event.pointerId, at: stagePoint(event) } : null;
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
    // A press moves the view once it has moved farther than a click may, by all it has moved.
    if (press && Math.hypot(point[0] - press.at[0], point[1] - press.at[1]) > CLICK_PIXELS) press = null;
    if (press) return;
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
    if (press && press.id === event.pointerId && event.type === "pointerup") {
      const [x, y] = stagePoint(event);
      selectAt(x, y, event.shiftKey);
    }
    press = null;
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
  document.getElementById("panel-toggle").addEventListener("click", togglePanel);
  document.getElementById("theme").addEventListener("click", toggleTheme);
  document.getElementById("save").addEventListener("click", savePicture);
  document.getElementById("layers-all").addEventListener("click", function () {
    state.hiddenLayers.clear();
    unknownLayers = [];
    changed();
  });
  document.getElementById("layers-none").addEventListener("click", function () {
    for (const index of board.layerNames.keys()) state.hiddenLayers.add(index);
    state.hiddenLayers.add(STRAY);
    unknownLayers = [];
    changed();
  });
  const search = document.getElementById("search");
  document.getElementById("search-form").addEventListener("submit", function (event) {
    event.preventDefault();
    runSearch(search.value);
    zoomToFound();
    // A jump, not a move: the found terminals are drawn in the longer slices of a resting view.
    requestDraw();
    flushFragment();
    announce(document.getElementById("search-result").textContent || "Search cleared");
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
    showTheme();
    showPanel();
    changed();
    if (unknownLayers.length > 0) announce(unknownLayersText());
  });
  // The last moves of the view reach the address when the page is left or hidden.
  window.addEventListener("pagehide", flushFragment);
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "hidden") flushFragment();
  });
  // The system's theme and the page's width are followed until the address chooses.
  if (window.matchMedia) {
    const follow = (query, action) => {
      const list = window.matchMedia(query);
      if (list.addEventListener) list.addEventListener("change", action); else list.addListener(action);
    };
    follow(LIGHT_QUERY, function () { if (!state.theme) { showTheme(); requestDraw(); } });
    follow(NARROW_QUERY, function () { if (!state.panel) showPanel(); });
  }
  window.addEventListener("beforeprint", preparePrint);
  window.addEventListener("afterprint", forgetPrint);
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
  const field = event.target && event.target.closest ? event.target.closest("input, select, textarea, .rows") : null;
  if (field && field !== search) {
    if (event.key === "Escape" && selection) clearSelection(true);
    return;
  }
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
    case "e": case "E": savePicture(); break;
    case "t": case "T": toggleTheme(); break;
    case "n": case "]": stepChange(true); break;
    case "N": case "[": stepChange(false); break;
    case "Escape":
      if (selection) {
        clearSelection(true);
        break;
      }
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
    const data = readBoard(true);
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
  const kept = stateOfReload();
  const hadView = applyFragment(kept);
  showTheme();
  showPanel();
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
    showUnknownLayers();
  }
  setupInput();
  setupLists();
  setupCompare();
  draw();
  // A state kept in the session goes into the address.
  if (kept !== fragmentWritten) flushFragment();
  if (unknownLayers.length > 0) announce(unknownLayersText());
}

start();
