// quorbel-view, the board page's script, part 4 of 7: the
// selection (a pad clicked or tapped, or a component, net or pad chosen from a list), whose
// details stay in the panel and whose net or component the board highlights; the list of a
// search's results; and the lists of components and nets. Every list draws only its visible
// rows, so that a board's 200 000 components cost no more than a screenful.

// ---------------------------------------------------------------- the selection
/** What is selected: null, or { kind: "terminal" | "component" | "net" | "pad", index, and for
 *  a terminal whole: whether its component is highlighted rather than its net, and change:
 *  chosen as a change of two revisions, which highlights nothing more }, or, on a page of two
 *  revisions, { kind: "removed", index: its row of old values }. */
let selection = null;

/** The terminals a selection highlights (findTerminals): a terminal's net (its component with
 *  `whole`; the terminal alone when it has neither), or the terminals of a component, net or
 *  pad. */
function highlightOf(chosen) {
  const b = board;
  const data = info();
  const components = new Uint8Array(data.components.length + 1);
  const nets = new Uint8Array(data.nets.length + 1);
  const placements = new Uint8Array(b.placements);
  let terminals = null;
  if (chosen.kind === "terminal") {
    const i = chosen.index;
    if (chosen.whole && b.component[i] >= 0) components[b.component[i]] = 1;
    else if (b.net[i] >= 0) nets[b.net[i]] = 1;
    else (terminals = new Uint8Array(b.count))[i] = 1;
  } else if (chosen.kind === "component") {
    components[chosen.index] = 1;
  } else if (chosen.kind === "net") {
    nets[chosen.index] = 1;
  } else {
    for (let p = 0; p < b.placements; p++) {
      if (b.placementInts[p * PLACEMENT_INTS + P_PAD] === chosen.index) placements[p] = 1;
    }
  }
  return findTerminals(components, nets, placements, terminals);
}

/** Selects something (see `selection`): its details in the panel, its highlight on the board;
 *  with `zoom`, the view goes to what it highlights. */
function selectItem(chosen, zoom) {
  needNames();
  if (!nameIndex) nameIndex = namesInLowerCase();
  selection = chosen;
  selectionFound = chosen.change || chosen.kind === "removed" ? null : highlightOf(chosen);
  showFound();
  const title = showSelection();
  if (zoom) {
    if (chosen.kind === "terminal") zoomToTerminal(chosen.index); else if (chosen.kind !== "removed") zoomToFound();
    viewChanged();
  }
  drawOverlay();
  flushFragment();
  announce("Selected " + title + (selectionFound ? ", " + counted(foundCount, "terminal") + " highlighted" : ""));
}

/** Clears the selection; with `show`, the board and the panel show it at once. */
function clearSelection(show) {
  if (!selection && !selectionFound) return;
  selection = null;
  selectionFound = null;
  showSelection();
  if (show) {
    showFound();
    drawOverlay();
    flushFragment();
    announce("Selection cleared");
  }
}

/** A click or tap at a point of the stage (CSS pixels): selects the terminal picked there (its
 *  component highlighted with `whole`), or clears the selection on empty board. */
function selectAt(x, y, whole) {
  const i = pick(x, y);
  if (i < 0) {
    clearSelection(true);
    return;
  }
  selectItem({ kind: "terminal", index: i, whole: whole || componentSwitch().checked }, false);
}

function componentSwitch() { return document.getElementById("select-component"); }

/** Puts a terminal in the middle of the view, at least large enough to see its pad. */
function zoomToTerminal(i) {
  const b = board;
  const box = screenBox(transform(), i, [0, 0, 0, 0]);
  const size = Math.max(box[2] - box[0], box[3] - box[1]) / ratio();
  if (size < 24) state.scale *= 24 / Math.max(size, 1e-9);
  state.cx = b.xy[2 * i];
  state.cy = b.xy[2 * i + 1];
}

/** Outlines the selected terminal's pads on the overlay; false when there is none to draw. */
function drawSelection(ctx, t) {
  if (!selection || (selection.kind !== "terminal" && selection.kind !== "removed")) return false;
  const i = selection.index;
  const r = ratio();
  const box = selection.kind === "removed" ? oldScreenBox(t, i, [0, 0, 0, 0]) : screenBox(t, i, [0, 0, 0, 0]);
  if (box[2] < -8 || box[0] > overlay.width + 8 || box[3] < -8 || box[1] > overlay.height + 8) return false;
  ctx.beginPath();
  if (selection.kind === "terminal") addShapes(ctx, t, i);
  ctx.strokeStyle = SELECTED;
  ctx.lineWidth = 2 * r;
  ctx.stroke();
  const pad = 4 * r;
  ctx.strokeRect(box[0] - pad, box[1] - pad, box[2] - box[0] + 2 * pad, box[3] - box[1] + 2 * pad);
  return true;
}
const SELECTED = "#58a6ff";

/** The selection's details in the panel, as text; its title. */
function showSelection() {
  const section = document.getElementById("selection");
  const details = document.getElementById("selection-details");
  if (!selection) {
    section.hidden = true;
    details.textContent = "";
    return "";
  }
  section.hidden = false;
  const b = board;
  let title, rows, more = "";
  if (selection.kind === "removed") {
    const d = describeRemoved(selection.index);
    title = d.title;
    rows = d.rows;
    more = compareTable(-1, selection.index);
  } else if (selection.kind === "terminal" && selection.change) {
    const d = describe(selection.index);
    title = d.title;
    rows = d.rows.filter((row) => !["Position", "Layers", "Placement", "Pad"].includes(row[0]) ||
      diffClass(selection.index) === C_ADDED);
    if (diffClass(selection.index) !== C_ADDED) more = compareTable(selection.index, board.compare.rowOf[selection.index]);
  } else if (selection.kind === "terminal") {
    const d = describe(selection.index);
    title = d.title;
    rows = d.rows;
    const i = selection.index;
    const highlighted = selection.whole && b.component[i] >= 0 ? "its component" : b.net[i] >= 0 ? "its net" : "itself";
    rows.push(["Highlighted", highlighted + ": " + foundCount.toLocaleString("en-US") + " terminal" +
      (foundCount === 1 ? "" : "s")]);
    if (comparing() && board.compare.rowOf[i] >= 0) more = compareTable(i, board.compare.rowOf[i]);
  } else {
    const word = { component: "Component", net: "Net", pad: "Pad" }[selection.kind];
    title = word + " " + resultName(selection.kind, selection.index);
    rows = [["Terminals", foundCount.toLocaleString("en-US")]];
  }
  details.innerHTML = "<h3>" + escapeHtml(title) + "</h3><table>" +
    rows.map((row) => "<tr><th>" + escapeHtml(row[0]) + "</th><td>" + escapeHtml(row[1]) + "</td></tr>").join("") +
    "</table>" + more;
  return title;
}

// ---------------------------------------------------------------- the selection in the address
// "select=" holds the selection: a terminal by its number, counted from 1 in the order of the
// artwork terminal file (",component" after it when its component is highlighted), or a
// component, net or pad by its name: "comp:U1", "net:GND", "pad:P1".

function selectionWord() {
  if (!selection) return "";
  if (selection.kind === "removed") return "removed:" + (selection.index - board.compare.firstRemoved + 1);
  if (selection.kind === "terminal") {
    return String(selection.index + 1) + (selection.change ? ",change" : selection.whole ? ",component" : "");
  }
  const prefix = { component: "comp", net: "net", pad: "pad" }[selection.kind];
  return prefix + ":" + encodePart(resultName(selection.kind, selection.index));
}

/** The selection that a word of "select=" (decoded) names, or null. */
function selectionOfWord(word) {
  const b = board;
  const number = /^(\d+)(,component|,change)?$/.exec(word);
  if (number) {
    const i = Number(number[1]) - 1;
    if (!(i >= 0 && i < b.count)) return null;
    const chosen = { kind: "terminal", index: i, whole: number[2] === ",component" };
    if (number[2] === ",change" && comparing()) chosen.change = true;
    return chosen;
  }
  const removed = /^removed:(\d+)$/.exec(word);
  if (removed) {
    const row = comparing() ? b.compare.firstRemoved + Number(removed[1]) - 1 : -1;
    return comparing() && row >= b.compare.firstRemoved && row < b.compare.rows ? { kind: "removed", index: row } : null;
  }
  const named = /^(comp|net|pad):(.*)$/.exec(word);
  if (!named) return null;
  needNames();
  const kind = named[1] === "comp" ? "component" : named[1];
  const names = info()[NAME_LISTS[kind]];
  let index = names.indexOf(named[2]);
  if (index < 0) index = names.findIndex((name) => name.toLowerCase() === named[2].toLowerCase());
  return index >= 0 ? { kind: kind, index: index } : null;
}

// ---------------------------------------------------------------- lists of visible rows
const ROW_PIXELS = 22;

/** A list in `holder` that draws only its visible rows: `count` rows, row k drawn by
 *  render(k, element) and chosen (a click, or Enter on the active row) by choose(k). The
 *  keyboard moves the active row (arrows, Page Up and Down, Home, End). */
function rowList(holder, render, choose) {
  const list = {
    count: 0, active: -1, holder: holder,
    setCount(count) {
      this.count = count;
      this.active = count > 0 ? Math.min(Math.max(this.active, 0), count - 1) : -1;
      spacer.style.height = count * ROW_PIXELS + "px";
      this.draw();
    },
    draw() {
      const first = Math.floor(holder.scrollTop / ROW_PIXELS);
      const last = Math.min(this.count, first + Math.ceil((holder.clientHeight || 8 * ROW_PIXELS) / ROW_PIXELS) + 1);
      rows.textContent = "";
      for (let k = first; k < last; k++) {
        const row = document.createElement("div");
        row.className = "row" + (k === this.active ? " active" : "");
        row.setAttribute("role", "option");
        row.id = holder.id + "-row-" + k;
        row.setAttribute("aria-selected", k === this.active ? "true" : "false");
        row.style.top = k * ROW_PIXELS + "px";
        row.dataset.row = String(k);
        render(k, row);
        rows.appendChild(row);
      }
      if (this.active >= first && this.active < last) holder.setAttribute("aria-activedescendant", holder.id + "-row-" + this.active);
      else holder.removeAttribute("aria-activedescendant");
    },
    activate(k) {
      if (this.count === 0) return;
      this.active = Math.min(Math.max(k, 0), this.count - 1);
      const top = this.active * ROW_PIXELS;
      if (top < holder.scrollTop) holder.scrollTop = top;
      else if (top + ROW_PIXELS > holder.scrollTop + holder.clientHeight) holder.scrollTop = top + ROW_PIXELS - holder.clientHeight;
      this.draw();
    },
  };
  holder.textContent = "";
  holder.tabIndex = 0;
  holder.setAttribute("role", "listbox");
  const spacer = document.createElement("div");
  spacer.className = "spacer";
  const rows = document.createElement("div");
  holder.appendChild(spacer);
  spacer.appendChild(rows);
  holder.addEventListener("scroll", () => list.draw());
  holder.addEventListener("click", function (event) {
    const row = event.target.closest(".row");
    if (!row) return;
    list.active = Number(row.dataset.row);
    list.draw();
    choose(list.active);
  });
  holder.addEventListener("keydown", function (event) {
    const page = Math.max(1, Math.floor(holder.clientHeight / ROW_PIXELS) - 1);
    const moves = { ArrowDown: 1, ArrowUp: -1, PageDown: page, PageUp: -page };
    if (event.key in moves) list.activate(list.active + moves[event.key]);
    else if (event.key === "Home") list.activate(0);
    else if (event.key === "End") list.activate(list.count - 1);
    else if (event.key === "Enter" && list.active >= 0) choose(list.active);
    else return;
    event.preventDefault();
    event.stopPropagation();
  });
  return list;
}

// ---------------------------------------------------------------- the search's results
let resultList = null;
let resultGroups = [];   // per kind found: { kind, title, list, first: its heading's row }
let resultCount = 0;     // rows: each group's heading, then its entries

const RESULT_KINDS = [["component", "Components"], ["net", "Nets"], ["pad", "Pads"], ["pin", "Pins"]];

/** The group and the place in its list of a row of the results (-1: the group's heading). */
function resultAt(row) {
  let group = resultGroups[0];
  for (const g of resultGroups) if (g.first <= row) group = g;
  return { group: group, at: row - group.first - 1 };
}

/** The last search's results, grouped by kind with their counts: no more made of them than a
 *  row a group, so that a search that finds a million names costs no more than one. */
function showResults() {
  const section = document.getElementById("results");
  if (!section) return;
  resultGroups = [];
  resultCount = 0;
  if (searchMatches) {
    for (const [kind, title] of RESULT_KINDS) {
      const list = searchMatches.matches[kind] || [];
      if (list.length === 0) continue;
      resultGroups.push({ kind: kind, title: title + " (" + list.length.toLocaleString("en-US") + ")", list: list,
        first: resultCount });
      resultCount += 1 + list.length;
    }
  }
  section.hidden = !searchMatches;
  document.getElementById("results-none").hidden = !searchMatches || resultCount > 0;
  if (!resultList) {
    resultList = rowList(document.getElementById("result-list"), function (k, row) {
      const { group, at } = resultAt(k);
      row.dataset.kind = group.kind;
      if (at < 0) {
        row.classList.add("heading");
        row.textContent = group.title;
        return;
      }
      row.textContent = resultName(group.kind, group.list[at]);
    }, function (k) {
      const { group, at } = resultAt(k);
      if (at < 0) return;
      const index = group.list[at];
      selectItem(group.kind === "pin" ? { kind: "terminal", index: index, whole: false } : { kind: group.kind, index: index },
        true);
    });
  }
  resultList.active = resultCount > 1 ? 1 : -1;
  resultList.holder.scrollTop = 0;
  resultList.setCount(resultCount);
}

// ---------------------------------------------------------------- lists of components and nets
/** Per component or net, its terminals; made once. */
let nameCounts = null;

function countsOfNames() {
  if (nameCounts) return nameCounts;
  needNames();
  const b = board;
  const data = info();
  const components = new Int32Array(data.components.length);
  const nets = new Int32Array(data.nets.length);
  for (let i = 0; i < b.count; i++) {
    const c = b.component[i], n = b.net[i];
    if (c >= 0 && c < components.length) components[c]++;
    if (n >= 0 && n < nets.length) nets[n]++;
  }
  nameCounts = { component: components, net: nets };
  return nameCounts;
}

const nameLists = {};

/** The list of one kind ("component" or "net") in the panel: filtered by the text in its box,
 *  sorted by name or by pin count, made when first shown. */
function showNameList(kind) {
  const holder = document.getElementById(kind + "-list");
  const filter = document.getElementById(kind + "-filter");
  const order = document.getElementById(kind + "-order");
  let entry = nameLists[kind];
  if (!entry) {
    entry = nameLists[kind] = { orders: {}, rows: new Int32Array(0) };
    entry.list = rowList(holder, function (k, row) {
      const index = entry.rows[k];
      const name = document.createElement("span");
      name.className = "name";
      name.textContent = info()[NAME_LISTS[kind]][index];
      const count = document.createElement("span");
      count.className = "count";
      count.textContent = countsOfNames()[kind][index].toLocaleString("en-US");
      row.append(name, count);
    }, function (k) {
      selectItem({ kind: kind, index: entry.rows[k] }, true);
    });
    let timer = 0;
    filter.addEventListener("input", function () {
      window.clearTimeout(timer);
      timer = window.setTimeout(() => showNameList(kind), 80);
    });
    filter.addEventListener("keydown", function (event) {
      if (event.key === "Enter" || event.key === "ArrowDown") {
        event.preventDefault();
        showNameList(kind);
        holder.focus();
        if (event.key === "Enter" && entry.list.active >= 0) entry.list.draw();
      }
    });
    order.addEventListener("change", () => showNameList(kind));
  }
  const names = nameIndex ? nameIndex[kind] : namesInLowerCase()[kind];
  const counts = countsOfNames()[kind];
  const by = order.value === "pins" ? "pins" : "name";
  if (!entry.orders[by]) {
    const indexes = Array.from({ length: names.length }, (_, k) => k);
    const byName = (a, c) => (names[a] < names[c] ? -1 : names[a] > names[c] ? 1 : a - c);
    indexes.sort(by === "pins" ? (a, c) => counts[c] - counts[a] || byName(a, c) : byName);
    entry.orders[by] = Int32Array.from(indexes);
  }
  const sorted = entry.orders[by];
  const text = filter.value.trim().toLowerCase();
  if (text === "") {
    entry.rows = sorted;
  } else {
    const kept = new Int32Array(sorted.length);
    let at = 0;
    for (let k = 0; k < sorted.length; k++) if (names[sorted[k]].includes(text)) kept[at++] = sorted[k];
    entry.rows = kept.subarray(0, at);
  }
  document.getElementById(kind + "-shown").textContent = entry.rows.length.toLocaleString("en-US") + " of " +
    names.length.toLocaleString("en-US");
  entry.list.active = entry.rows.length > 0 ? 0 : -1;
  holder.scrollTop = 0;
  entry.list.setCount(entry.rows.length);
}

/** The lists are made when their section is first opened. */
function setupLists() {
  for (const kind of ["component", "net"]) {
    const section = document.getElementById(kind + "-section");
    section.addEventListener("toggle", function () {
      if (section.open && !nameLists[kind]) showNameList(kind);
    });
  }
  componentSwitch().addEventListener("change", function () {
    if (selection && selection.kind === "terminal") {
      selectItem({ kind: "terminal", index: selection.index, whole: componentSwitch().checked }, false);
    }
  });
  document.getElementById("selection-clear").addEventListener("click", () => clearSelection(true));
}
