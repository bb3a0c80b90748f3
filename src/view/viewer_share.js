// quorbel-view, the board page's script, part 5 of 7: what the page gives beyond its picture:
// the words said to a screen reader, the light and dark themes, the side panel's place, and
// the view saved as a picture or printed.

// ---------------------------------------------------------------- said aloud
/** Says the text through the page's live region: what a person needs to hear (a search's result,
 *  a selection, a picture saved), never what changes as the pointer moves. The same words said
 *  twice are said again. */
function announce(text) {
  const region = document.getElementById("announce");
  if (!region) return;
  region.textContent = region.textContent === text ? text + "\u00a0" : text;
}

/** The canvas in words, for those who cannot see it: the board, what is drawn of it and how. */
function describeView() {
  const data = info();
  const parts = [data.title + ": " + counted(board.count, "terminal")];
  parts.push(state.mirrored ? "seen from the bottom, mirrored" : "seen from the top");
  if (found) parts.push(counted(foundCount, "terminal") + " found");
  if (comparing()) parts.push(compareText());
  parts.push(layersText());
  return "Board " + parts.join(", ");
}

/** The layers shown, in words: their artwork layers' names, else their own. */
function layersText() {
  const names = [];
  const covered = new Set();
  for (const layer of info().artworkLayers) {
    if (layer.physical < 0 || !board.layerNames.has(layer.physical)) continue;
    covered.add(layer.physical);
    if (layerShown(layer.physical)) names.push(layer.name);
  }
  for (const [index, name] of board.layerNames) {
    if (!covered.has(index) && layerShown(index)) names.push(String(name));
  }
  const none = names.length === 0 && (board.strayShapes === 0 || state.hiddenLayers.has(STRAY));
  const kinds = !state.showPins ? ", vias only" : !state.showVias ? ", pins only" : "";
  if (state.hiddenLayers.size === 0) return "all layers" + kinds;
  if (none) return "no layer";
  return (names.length === 1 ? "layer " : "layers ") + (names.join(", ") || "the tech file does not name") + kinds;
}

/** One line that tells what the view shows: the board, its side, its middle, its layers and
 *  its search. */
function viewTitle() {
  const data = info();
  const units = data.units || "units";
  const parts = [data.title, state.mirrored ? "bottom view (mirrored)" : "top view",
    "centre " + formatNumber(state.cx) + ", " + formatNumber(state.cy) + " " + units, layersText()];
  if (state.search.trim() !== "" && searchFound) {
    parts.push("search “" + state.search.trim() + "”: " + counted(searchFound.count, "terminal"));
  }
  if (comparing()) parts.push(compareText());
  const selected = document.querySelector("#selection-details h3");
  if (selection && selected) parts.push("selected " + selected.textContent);
  return parts.join(" · ");
}

// ---------------------------------------------------------------- themes
const LIGHT_QUERY = "(prefers-color-scheme: light)";
let themeShown = "dark";

/** The theme the page shows: the one chosen in the address or by the switch, else the
 *  system's. */
function themeWanted() {
  if (state.theme) return state.theme;
  return window.matchMedia && window.matchMedia(LIGHT_QUERY).matches ? "light" : "dark";
}

/** Gives the page and the board the colours of a theme; the board's tiles are drawn anew in
 *  them. */
function useTheme(name) {
  const theme = THEMES[name] ? name : "dark";
  document.documentElement.dataset.theme = theme;
  if (theme === themeShown) return;
  themeShown = theme;
  BACKGROUND = THEMES[theme].background;
  HIGHLIGHT = THEMES[theme].highlight;
  HIGHLIGHT_PIXEL = pixelColour(parseColour(HIGHLIGHT));
  DRILL = THEMES[theme].drill;
  if (!board) return;
  dimRanges(board);
  for (const item of document.querySelectorAll("#legend li.range")) {
    const range = board.ranges[Number(item.dataset.index)];
    if (range) item.dataset.dim = range.dim;
  }
  tilesChanged();
  foundChanged(foundGrid);
}

/** Shows the theme wanted, and on its switch the other one it turns to. */
function showTheme() {
  useTheme(themeWanted());
  const button = document.getElementById("theme");
  const other = themeShown === "dark" ? "light" : "dark";
  button.textContent = themeShown === "dark" ? "Dark" : "Light";
  button.title = "The page is " + themeShown + "; switch to " + other + " (T)";
  button.setAttribute("aria-label", "Theme: " + themeShown + "; switch to " + other);
}

function toggleTheme() {
  state.theme = themeShown === "dark" ? "light" : "dark";
  showTheme();
  requestDraw();
  flushFragment();
  announce("Theme " + themeShown);
}

// ---------------------------------------------------------------- the side panel
// Narrower than this the panel is a drawer over the board, closed until asked for.
const NARROW_QUERY = "(max-width: 700px)";

function narrowPage() { return !!(window.matchMedia && window.matchMedia(NARROW_QUERY).matches); }

function panelOpen() { return state.panel ? state.panel === "open" : !narrowPage(); }

/** Opens or closes the panel as the state has it, and says so on its button. */
function showPanel() {
  const open = panelOpen();
  document.getElementById("panel").classList.toggle("closed", !open);
  document.getElementById("panel-toggle").setAttribute("aria-expanded", String(open));
}

function togglePanel() {
  state.panel = panelOpen() ? "closed" : "open";
  showPanel();
  requestDraw();
  flushFragment();
}

// ---------------------------------------------------------------- pictures
/** The view drawn whole, hovered pad included, on a canvas of the screen's pixels. */
function viewPicture() {
  drawWhole();
  const picture = document.createElement("canvas");
  picture.width = canvas.width;
  picture.height = canvas.height;
  const ctx = picture.getContext("2d");
  ctx.drawImage(canvas, 0, 0);
  ctx.drawImage(overlay, 0, 0);
  return picture;
}

/** The name a saved picture of the view gets: the board's, its side, ".png". */
function pictureName() {
  const base = String(info().title || "board").replace(/\.[^.]*$/, "").replace(/[^\w.-]+/g, "_") || "board";
  return base + (state.mirrored ? "-bottom" : "-top") + ".png";
}

/** Saves the view as a PNG of the screen's device pixels. */
function savePicture() {
  const picture = viewPicture();
  const name = pictureName();
  picture.toBlob(function (blob) {
    if (!blob) {
      announce("The view could not be saved as a picture");
      return;
    }
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    window.setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    announce("Saved the view as " + name + ", " + picture.width + " by " + picture.height + " pixels");
  }, "image/png");
}

/** A scale bar in the picture's corner, so that a print of it is to scale at any size. */
function drawScaleBar(picture) {
  const ctx = picture.getContext("2d");
  const r = ratio();
  const wanted = picture.width / 8 / (state.scale * r);
  const power = Math.pow(10, Math.floor(Math.log10(wanted)));
  const step = [1, 2, 5, 10].find((m) => m * power >= wanted) * power;
  const length = step * state.scale * r;
  const x = 12 * r, y = picture.height - 10 * r;
  ctx.strokeStyle = HIGHLIGHT;
  ctx.lineWidth = 2 * r;
  ctx.beginPath();
  ctx.moveTo(x, y - 8 * r);
  ctx.lineTo(x, y);
  ctx.lineTo(x + length, y);
  ctx.lineTo(x + length, y - 8 * r);
  ctx.stroke();
  ctx.fillStyle = HIGHLIGHT;
  ctx.font = 11 * r + "px " + getComputedStyle(document.body).fontFamily;
  ctx.fillText(Number(step.toPrecision(6)) + " " + (info().units || "units"), x + 4 * r, y - 4 * r);
}

/** Before printing: the view, whole, in the light theme and with its scale bar, on the sheet
 *  that the print style shows alone, under a line that tells what it shows; the page turned
 *  to the picture's shape. */
function preparePrint() {
  if (!board) return;
  const before = themeShown;
  useTheme("light");
  const picture = viewPicture();
  useTheme(before);
  requestDraw();
  drawScaleBar(picture);
  picture.id = "print-board";
  picture.setAttribute("role", "img");
  picture.setAttribute("aria-label", describeView());
  document.getElementById("print-board").replaceWith(picture);
  document.getElementById("print-title").textContent = viewTitle();
  document.getElementById("print-page").textContent =
    "@page { size: " + (picture.width >= picture.height ? "landscape" : "portrait") + "; margin: 10mm; }";
}

/** After printing: the printed picture's pixels are given back. */
function forgetPrint() {
  const picture = document.getElementById("print-board");
  picture.width = 0;
  picture.height = 0;
}
