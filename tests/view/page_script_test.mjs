// The board page's own script (src/view/viewer_*.js, read from there, not copied) run under
// Node with a stand-in for the page's document: a board whose extent is not finite.
//
// usage: node tests/view/page_script_test.mjs
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import test from "node:test";
import url from "node:url";
import vm from "node:vm";

const ROOT = path.resolve(path.dirname(url.fileURLToPath(import.meta.url)), "..", "..");
// The parts that the page joins before the panel, whose last line starts the page.
const PARTS = ["data", "draw", "find"];

/** A stand-in for any element the script touches. */
function element() {
  return {
    textContent: "", value: "", hidden: false, dataset: {}, style: {}, width: 0, height: 0,
    clientWidth: 800, clientHeight: 600, childNodes: [],
    getContext: () => ({}), getBoundingClientRect: () => ({ left: 0, top: 0, width: 800, height: 600 }),
    addEventListener() {}, remove() {},
  };
}

/** The script's parts in one scope, as the page has them, and a handle on their functions. */
function loadScript() {
  const source = PARTS.map((part) => fs.readFileSync(path.join(ROOT, "src", "view", "viewer_" + part + ".js"), "utf8"));
  const elements = new Map();
  const sandbox = {
    document: { getElementById: (id) => elements.get(id) || elements.set(id, element()).get(id) },
    window: { location: { hash: "" }, devicePixelRatio: 1, history: { replaceState() {} } },
    Node: { COMMENT_NODE: 8 },
    performance: { now: () => 0 },
    result: null,
  };
  const glue = `
    result = {
      setBoard: (b) => { board = b; }, board: () => board, state: state, STRAY: STRAY,
      prepareBoard: prepareBoard,
    };`;
  vm.runInNewContext('(function () {\n"use strict";\n' + source.join("\n") + glue + "\n})();", sandbox);
  return { page: sandbox.result, window: sandbox.window };
}

test("a board whose extent is not finite keeps the terminals it can draw", () => {
  const script = loadScript();
  const far = 1.7e308;
  // Three terminals: one ordinary, one beyond what the view can compute, one whose box is infinite.
  const b = {
    info: {
      bounds: [null, -12, null, 212], ranges: [[-1, -1, "through"]], padTypes: [4], terminals: 3,
      physicalLayers: [{ index: 1, name: "TOP" }], artworkLayers: [],
    },
    xy: new Float64Array([100, 200, far, 0, 5, 5]), placement: new Int32Array([0, 0, 1]),
    component: new Int32Array(3).fill(-1), pin: new Int32Array(3).fill(-1), net: new Int32Array(3).fill(-1),
    placementInts: new Int32Array([0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0]),
    placementBoxes: new Float32Array([-12, -12, 12, 12, -Infinity, -Infinity, Infinity, Infinity]),
    shapeReals: new Float32Array(0), shapeInts: new Int32Array(0), count: 3, placements: 2,
  };
  const board = script.page.prepareBoard(b);
  assert.equal(board.undrawable, 2);
  assert.deepEqual([...board.drawable], [1, 0, 0]);
  assert.deepEqual([...board.bounds], [88, 188, 112, 212]);
  assert.ok(Number.isFinite(board.reach));
  assert.deepEqual([...board.grid.cellItems], [0]);
  assert.equal(board.ranges[0].count, 3);  // the legend still counts every terminal
});
