// The page: the template's pieces in order, the style sheet and script as written, the data
// safe inside their script elements, and the arrays' bytes coming back from their base64; and
// the page saved whole or not at all.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../terminals/design_builder.h"
#include "program/conversion.h"
#include "rules/layer_cross_reference.h"
#include "support/console_sink.h"
#include "support/json_value.h"
#include "support/program_runner.h"
#include "terminals/terminal_generation.h"
#include "view/view_assets.h"
#include "view/view_page.h"

namespace {

namespace fs = std::filesystem;

/// The board's locations become these coordinates, x and y of each terminal in turn.
void set_locations(view_board& view, const std::vector<double>& xy) {
  view.locations = view_packed_locations{};
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) view_pack_location_add(view.locations, xy[i], xy[i + 1]);
}

/// A small board made by hand: two terminals, one with a name that would end a script.
view_board small_view() {
  view_board view;
  set_locations(view, {1000.5, -2000.25, 0.1, 1e-300});
  view.placement = {0, 1};
  view.component = {0, -1};
  view.pin_name = {0, -1};
  view.net = {-1, 0};
  view.placement_ints = {0, 0, 90, 1, 0, 1, 1, 1, 0, 1, 1, 0};
  view.placement_boxes = {-30, -30, 30, 30, 0, 0, 0, 0};
  view.shape_reals = {0, 0, 60, 60};
  view.shape_ints = {shape_circle, 1};
  view.ranges = {{-1, -1, range_through}, {2, 3, range_buried}};
  view.components = {"</script><b>U1"};
  view.pin_names = {"1"};
  view.nets = {"GND"};
  view.pads = {"P60", "V24"};
  view.pad_types = {1, 6};
  view.pad_drills = {35.5, 0};
  view.physical_layers = {{1, "TOP"}, {2, "IN1"}};
  view.artwork_layers = {{1, "SIGNAL_TOP, TOP", 1}};
  view.stack_top = 1;
  view.stack_bottom = 2;
  view.units_code = 4;
  view.bounds = {{-30, -2030}, {1030.5, 30}};
  return view;
}

std::string page_text(const view_board& view, const view_page_source& source) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* stream = open_memstream(&buffer, &size);
  EXPECT_TRUE(view_page_write(stream, view, source));
  std::fclose(stream);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

/// The text of the script element with the id, or "" when there is none.
std::string element_text(const std::string& page, const std::string& id) {
  std::size_t at = page.find("id=\"" + id + "\"");
  if (at == std::string::npos) return "";
  std::size_t start = page.find('>', at) + 1;
  return page.substr(start, page.find("</script>", start) - start);
}

/// The header line of the array's comment.
std::string array_header(const std::string& page, const std::string& id) {
  std::size_t at = page.find("<!--array id=" + id + " ");
  if (at == std::string::npos) return "";
  return page.substr(at + 4, page.find('\n', at) - at - 4);
}

/// A value of the array's header ("" when it has none).
std::string attribute(const std::string& page, const std::string& id, const std::string& name) {
  std::string header = " " + array_header(page, id) + " ";
  std::size_t found = header.find(" " + name + "=");
  if (found == std::string::npos) return "";
  found += name.size() + 2;
  return header.substr(found, header.find(' ', found) - found);
}

/// The base64 text of the array's comments, joined.
std::string array_text(const std::string& page, const std::string& id) {
  std::size_t at = page.find("<!--array id=" + id + " ");
  if (at == std::string::npos) return "";
  std::size_t start = page.find('\n', at) + 1;
  std::string text;
  // The further comments of the array follow right after, with nothing between them.
  for (std::size_t end = page.find("-->", start);; end = page.find("-->", start)) {
    text += page.substr(start, end - start);
    if (page.compare(end, 7, "--><!--") != 0 || page.compare(end + 7, 6, "array ") == 0) break;
    start = end + 7;
  }
  return text;
}

std::vector<unsigned char> base64_decode(const std::string& text) {
  static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<unsigned char> bytes;
  uint32_t group = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
    group = group << 6 | static_cast<uint32_t>(digits.find(c));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<unsigned char>(group >> bits));
    }
  }
  return bytes;
}

template <class T>
std::vector<T> raw_array(const std::vector<unsigned char>& bytes) {
  std::vector<T> values(bytes.size() / sizeof(T));
  std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
  return values;
}

/// The values of an array element with its packing undone, as the page's script reads them.
template <class T>
std::vector<T> array_of(const std::string& page, const std::string& id, std::size_t terminals = 0) {
  std::vector<unsigned char> bytes = base64_decode(array_text(page, id));
  std::string kind = attribute(page, id, "kind");
  std::string stride = attribute(page, id, "varint");
  std::vector<double> values;
  if (!stride.empty()) {
    // The varints of the differences to the value `stride` places before, zigzagged.
    auto step = static_cast<std::size_t>(std::stoi(stride));
    EXPECT_GE(step, 1u) << id;
    EXPECT_EQ(kind, "i32") << id;
    std::vector<int64_t> read;
    uint64_t zigzag = 0;
    int shift = 0;
    for (unsigned char byte : bytes) {
      zigzag |= static_cast<uint64_t>(byte & 0x7F) << shift;
      shift += 7;
      if (byte & 0x80) continue;
      auto difference = (zigzag & 1) != 0 ? -static_cast<int64_t>(zigzag >> 1) - 1 : static_cast<int64_t>(zigzag >> 1);
      read.push_back((read.size() >= step ? read[read.size() - step] : 0) + difference);
      zigzag = 0;
      shift = 0;
    }
    EXPECT_EQ(shift, 0) << id << ": a varint is cut short";
    for (int64_t v : read) {
      EXPECT_EQ(v, static_cast<int32_t>(v)) << id;
      values.push_back(static_cast<double>(v));
    }
  } else if (kind == "f64") {
    for (double v : raw_array<double>(bytes)) values.push_back(v);
  } else if (kind == "f32") {
    for (float v : raw_array<float>(bytes)) values.push_back(v);
  } else if (kind == "i32") {
    for (int32_t v : raw_array<int32_t>(bytes)) values.push_back(v);
  } else if (kind == "u16") {
    for (uint16_t v : raw_array<uint16_t>(bytes)) values.push_back(v);
  } else if (kind == "u8") {
    for (unsigned char v : bytes) values.push_back(v);
  }
  EXPECT_EQ(attribute(page, id, "length"), std::to_string(values.size())) << id;
  std::string decimals = attribute(page, id, "decimals");
  if (!decimals.empty()) {
    for (double& v : values) v /= std::pow(10.0, std::stoi(decimals));
  }
  if (!attribute(page, id, "shift").empty()) {
    for (double& v : values) v -= 1;
  }
  if (!attribute(page, id, "runs").empty()) {
    std::vector<double> runs = values;
    values.assign(terminals, 0);
    for (std::size_t r = 0; r + 1 < runs.size(); r += 2) {
      std::size_t end = r + 2 < runs.size() ? static_cast<std::size_t>(runs[r + 2]) : terminals;
      for (std::size_t i = static_cast<std::size_t>(runs[r]); i < end; ++i) values[i] = runs[r + 1];
    }
  }
  return std::vector<T>(values.begin(), values.end());
}

}  // namespace

TEST(ViewPage, PiecesStandInTheirPlaces) {
  view_board view = small_view();
  std::string page = page_text(view, {"a<b>&\"c\".neutral", "9.9.9"});
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.find("<title>a&lt;b&gt;&amp;&quot;c&quot;.neutral · quorbel-view</title>"), std::string::npos);
  EXPECT_NE(page.find(std::string(view_asset_style)), std::string::npos);
  EXPECT_NE(page.find(std::string(view_asset_script)), std::string::npos);
  for (const char* place : {"{{title}}", "{{style}}", "{{board}}", "{{arrays}}", "{{script}}"}) {
    EXPECT_EQ(page.find(place), std::string::npos) << place;
  }
  // Every script element and comment ends where it should: a name cannot end one early.
  EXPECT_EQ(count_of(page, "<script"), count_of(page, "</script>"));
  EXPECT_EQ(count_of(page, "<!--array "), 9u);
  EXPECT_EQ(count_of(page, "<!--"), count_of(page, "-->"));
  std::string json = element_text(page, "board-data");
  EXPECT_NE(json.find("\"components\":[\"\\u003c/script>\\u003cb>U1\"]"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("title":"a\u003cb>&\"c\".neutral")"), std::string::npos) << json;
  EXPECT_NE(json.find("\"version\":\"9.9.9\""), std::string::npos);
  EXPECT_NE(json.find("\"units\":\"mils\""), std::string::npos);
  EXPECT_NE(json.find("\"terminals\":2"), std::string::npos);
  EXPECT_NE(json.find("\"ranges\":[[-1,-1,\"through\"],[2,3,\"buried\"]]"), std::string::npos);
  EXPECT_NE(json.find("\"artworkLayers\":[{\"name\":\"artwork_1\",\"physical\":1,\"names\":\"SIGNAL_TOP, TOP\"}]"),
            std::string::npos);
  EXPECT_NE(json.find("\"bounds\":[-30,-2030,1030.5,30]"), std::string::npos);
  EXPECT_NE(json.find("\"stack\":[1,2]"), std::string::npos);
}

TEST(ViewPage, ArraysComeBackFromTheirBytes) {
  view_board view = small_view();
  struct {
    std::vector<double> xy;
    const char* kind;
    const char* decimals;
  } const locations[] = {
      {{1000.5, -2000.25, 0.1, 1e-300}, "f64", ""},  // no decimal step gives 1e-300 back
      {{1000.5, -2000.25, 0.1, 7}, "i32", "2"},      {{-3, 5, 0, 2147483647}, "i32", "0"},
      {{0.5, 2147483648.0, 0, 0}, "f64", ""},  // beyond 32 bits
      {{2.787, 1978.787, -0.000001, 4}, "i32", "6"},
  };
  // An array longer than one comment of text (64 KiB) goes on in further comments.
  std::vector<double> many(30000);
  for (std::size_t i = 0; i < many.size(); ++i) many[i] = static_cast<double>(i) / 3;
  std::string long_page;
  set_locations(view, many);
  long_page = page_text(view, {"board", "1"});
  EXPECT_EQ(array_of<double>(long_page, "terminal-xy"), many);
  EXPECT_GE(count_of(long_page, "--><!--"), 3u);
  for (const auto& c : locations) {
    set_locations(view, c.xy);
    std::string page = page_text(view, {"board", "1"});
    EXPECT_EQ(array_of<double>(page, "terminal-xy"), c.xy);
    EXPECT_EQ(attribute(page, "terminal-xy", "kind"), c.kind);
    EXPECT_EQ(attribute(page, "terminal-xy", "decimals"), c.decimals);
  }
  std::string page = page_text(view, {"board", "1"});
  struct {
    const char* id;
    const view_array<int32_t>* values;
  } const ints[] = {
      {"terminal-placement", &view.placement},  {"terminal-component", &view.component},
      {"terminal-pin", &view.pin_name},         {"terminal-net", &view.net},
      {"placement-ints", &view.placement_ints}, {"shape-ints", &view.shape_ints},
  };
  for (const auto& c : ints) {
    EXPECT_EQ(array_of<int32_t>(page, c.id, view_board_size(view)),
              std::vector<int32_t>(c.values->begin(), c.values->end()))
        << c.id;
  }
  EXPECT_EQ(attribute(page, "terminal-pin", "kind"), "u8");
  EXPECT_EQ(attribute(page, "terminal-component", "runs"), "1");
  EXPECT_EQ(array_of<float>(page, "placement-boxes"),
            std::vector<float>(view.placement_boxes.begin(), view.placement_boxes.end()));
  EXPECT_EQ(array_of<float>(page, "shape-reals"), std::vector<float>(view.shape_reals.begin(), view.shape_reals.end()));
}

namespace {

/// The page's board data read as one JSON record; fails the test when it is not one.
json_value board_record(const std::string& page) {
  json_value record;
  std::string error;
  std::string text = element_text(page, "board-data");
  EXPECT_TRUE(json_parse(text, record, error)) << error << "\n" << text;
  return record;
}

std::vector<std::string> strings_of(const json_value& list) {
  std::vector<std::string> texts;
  for (const json_value& item : list.items) texts.push_back(item.kind == json_value::string ? item.text : "(not text)");
  return texts;
}

}  // namespace

TEST(ViewPage, LongColumnsArePackedAPieceAtATime) {
  // Columns whose packed bytes fill several pieces: scaled locations and indexes as varints of
  // their differences, narrow indexes of one byte, and a record of names much longer than a piece; each comes back whole, as the
  // record alone (view_page_board_json) has it.
  view_board view = small_view();
  const std::size_t count = 70001;  // no whole number of pieces of any width
  std::vector<double> xy;
  view.placement.clear();
  view.net.clear();
  view.pin_name.clear();
  view.component.clear();
  for (std::size_t i = 0; i < count; ++i) {
    xy.push_back(static_cast<double>(i) * 0.25 - 9000);
    xy.push_back(-static_cast<double>(i % 977) / 100);
    view.placement.push_back(static_cast<int32_t>(i % 3));
    view.net.push_back(static_cast<int32_t>(i % 4001) - 1);
    view.pin_name.push_back(static_cast<int32_t>(i % 200) - 1);
    view.component.push_back(static_cast<int32_t>(i / 7));
  }
  std::vector<std::string> names;
  for (std::size_t i = 0; i < 20000; ++i)
    names.push_back("/BOARD/BLOCK_" + std::to_string(i) + "/N\"" + std::to_string(i));
  view.nets.assign(names.begin(), names.end());
  set_locations(view, xy);
  std::string page = page_text(view, {"board", "1"});
  EXPECT_EQ(attribute(page, "terminal-xy", "decimals"), "2");
  EXPECT_EQ(array_of<double>(page, "terminal-xy"), xy);
  EXPECT_EQ(attribute(page, "terminal-xy", "varint"), "2");
  EXPECT_EQ(attribute(page, "terminal-placement", "varint"), "1");
  EXPECT_EQ(attribute(page, "terminal-net", "varint"), "1");
  EXPECT_EQ(attribute(page, "terminal-pin", "kind"), "u8");
  EXPECT_EQ(attribute(page, "terminal-pin", "shift"), "1");
  const std::pair<const char*, const view_array<int32_t>*> columns[] = {
      {"terminal-placement", &view.placement},
      {"terminal-net", &view.net},
      {"terminal-pin", &view.pin_name},
      {"terminal-component", &view.component},
  };
  for (const auto& [id, values] : columns) {
    EXPECT_EQ(array_of<int32_t>(page, id, count), std::vector<int32_t>(values->begin(), values->end())) << id;
  }
  std::string record = view_page_board_json(view, {"board", "1"});
  EXPECT_GT(record.size(), 8u << 16);
  EXPECT_EQ(element_text(page, "board-data"), record);
  EXPECT_EQ(strings_of(board_record(page)["nets"]), names);
}

// The page reads its board data with JSON.parse: the record must be JSON as a whole, with
// every member the page reads, of its kind and value.
TEST(ViewPage, BoardDataIsOneJsonRecord) {
  view_board view = small_view();
  view.nets = {"GND", "a\"b\\c", "tab\there", "line\nbreak", "\x01", "µ-", "</SCRIPT>", "<!--"};
  json_value record = board_record(page_text(view, {"title \"x\"", "9.9.9"}));
  ASSERT_EQ(record.kind, json_value::object);
  EXPECT_EQ(record["format"].value, 1);
  EXPECT_EQ(record["title"].text, "title \"x\"");
  EXPECT_EQ(record["version"].text, "9.9.9");
  EXPECT_EQ(record["units"].text, "mils");
  EXPECT_EQ(record["terminals"].value, 2);
  ASSERT_EQ(record["bounds"].items.size(), 4u);
  const double bounds[] = {-30, -2030, 1030.5, 30};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(record["bounds"][i].value, bounds[i]) << i;
  const json_value& counts = record["counts"];
  ASSERT_EQ(counts.kind, json_value::object);
  for (const char* name :
       {"components", "unplacedComponents", "pins", "vias", "pinTerminals", "viaTerminals", "pinsWithNet"}) {
    EXPECT_EQ(counts[name].kind, json_value::number) << name;
  }
  ASSERT_EQ(record["physicalLayers"].items.size(), 2u);
  EXPECT_EQ(record["physicalLayers"][1]["index"].value, 2);
  EXPECT_EQ(record["physicalLayers"][1]["name"].text, "IN1");
  ASSERT_EQ(record["artworkLayers"].items.size(), 1u);
  EXPECT_EQ(record["artworkLayers"][0]["name"].text, "artwork_1");
  EXPECT_EQ(record["artworkLayers"][0]["physical"].value, 1);
  EXPECT_EQ(record["artworkLayers"][0]["names"].text, "SIGNAL_TOP, TOP");
  EXPECT_EQ(record["stack"][0].value, 1);
  EXPECT_EQ(record["stack"][1].value, 2);
  ASSERT_EQ(record["ranges"].items.size(), 2u);
  EXPECT_EQ(record["ranges"][1][0].value, 2);
  EXPECT_EQ(record["ranges"][1][1].value, 3);
  EXPECT_EQ(record["ranges"][1][2].text, "buried");
  ASSERT_EQ(record["padTypes"].items.size(), 2u);
  EXPECT_EQ(record["padTypes"][1].value, 6);
  ASSERT_EQ(record["padDrills"].items.size(), 2u);
  EXPECT_EQ(record["padDrills"][0].value, 35.5);
  EXPECT_EQ(record["padDrills"][1].value, 0);
  EXPECT_EQ(strings_of(record["pads"]), (std::vector<std::string>{"P60", "V24"}));
  EXPECT_EQ(strings_of(record["components"]), (std::vector<std::string>{"</script><b>U1"}));
  EXPECT_EQ(strings_of(record["pinNames"]), (std::vector<std::string>{"1"}));
  EXPECT_EQ(strings_of(record["nets"]), std::vector<std::string>(view.nets.begin(), view.nets.end()));
  EXPECT_EQ(record["end"].kind, json_value::boolean);
  EXPECT_TRUE(record["end"].flag);
}

// JSON has no infinity: an extent that is not finite is written as null, which the page
// reads as "work it out from the terminals it can draw".
TEST(ViewPage, BoundsThatAreNotFiniteAreNull) {
  const double inf = HUGE_VAL;
  struct {
    extent bounds;
    const char* written;
  } const cases[] = {
      {{{-inf, -1}, {inf, 1}}, "[null,-1,null,1]"},
      {{{0, -inf}, {1.5e308, inf}}, "[0,null,1.5e+308,null]"},
      {{{std::nan(""), 0}, {1, 1}}, "[null,0,1,1]"},
  };
  for (const auto& c : cases) {
    view_board view = small_view();
    view.bounds = c.bounds;
    std::string page = page_text(view, {"board", "1"});
    json_value record = board_record(page);
    EXPECT_EQ(record["bounds"].items.size(), 4u);
    EXPECT_NE(element_text(page, "board-data").find("\"bounds\":" + std::string(c.written)), std::string::npos)
        << element_text(page, "board-data");
  }
}

// A via at 1.7e308 whose pad is 1e308 wide reaches past the largest double: the page's data
// are still JSON, the via's location is kept as it is, and its box is infinite.
TEST(ViewPage, AHugeViaStillGivesJson) {
  using namespace design_builder;
  conversion& input = *conversion_create("", "", "", "");
  add_physical_layer(input.physical_layers, "TOP", 1);
  add_physical_layer(input.physical_layers, "BOTTOM", 2);
  add_artwork_layer(input.artwork_layers, 1, {"SIGNAL_TOP"}, 1);
  add_artwork_layer(input.artwork_layers, 2, {"SIGNAL_BOTTOM"}, 2);
  neutral_design& d = *input.design;
  pad* huge = add_pad(d, "HUGE", pad_via_thru);
  add_shape(d, *huge, shape_circle, 0, 0, 1e308, 1e308, "TOP");
  pad* small = add_pad(d, "V24", pad_via_thru);
  add_shape(d, *small, shape_circle, 0, 0, 24, 24, "TOP");
  net* wire = add_net(d, "GND");
  add_via(d, *wire, "V24", 100, 200, 1, 2);
  add_via(d, *wire, "HUGE", 1.7e308, 0, 1, 2);
  assign_physical_layers(input.artwork_layers.head, input.physical_layers.head);
  resolve_pad_layers(d, input.physical_layers);
  compute_pad_extents(d);
  view_board view;
  view_board_collect(view, input);
  ASSERT_EQ(view_board_size(view), 2u);
  // The board's names view the design's: it is released once the page is written.
  std::string page = page_text(view, {"board", "1"});
  conversion_release(&input);
  json_value record = board_record(page);
  EXPECT_EQ(record["terminals"].value, 2);
  EXPECT_EQ(record["bounds"][2].kind, json_value::null);  // 1.7e308 + 1e308
  EXPECT_EQ(record["bounds"][0].value, 88);
  EXPECT_EQ(array_of<double>(page, "terminal-xy"), (std::vector<double>{100, 200, 1.7e308, 0}));
  std::vector<float> boxes = array_of<float>(page, "placement-boxes");
  ASSERT_EQ(boxes.size(), 8u);
  EXPECT_TRUE(std::isinf(boxes[6])) << boxes[6];
}

TEST(ViewPage, SavedWholeOrNotAtAll) {
  temporary_directory work;
  view_board view = small_view();
  view_page_source source{"board", "1"};
  fs::path target = work.path / "board.html";
  write_file_text(target, "an older page");
  write_file_text(work.path / "board.neutral", "");
  // The page of a conversion whose inputs lie beside it.
  auto save_as = [&](const fs::path& page) {
    conversion* run = conversion_create((work.path / "order.rules").string(), (work.path / "tech.rules").string(),
                                        (work.path / "board.neutral").string(), page.string());
    bool saved = view_page_save(*run, view, source);
    conversion_release(run);
    return saved;
  };

  bool saved = false;
  std::string console = console_output([&] { saved = save_as(target); });
  ASSERT_TRUE(saved) << console;
  EXPECT_EQ(file_text(target), page_text(view, source));
  EXPECT_EQ(console, "#   Writing: " + target.string() + " [From Write Board Page]\n");
  // Only the page and the neutral file: no temporary file is left beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(work.path), fs::directory_iterator()), 2);

  // A page that cannot be written, or names an input, leaves what was there, and nothing else.
  fs::create_directory(work.path / "taken.html");
  fs::path missing = work.path / "no_such_dir" / "board.html";
  struct {
    fs::path path;
    std::string error;
  } const failures[] = {
      {work.path / "taken.html", "Can not open file: " + (work.path / "taken.html").string() + " [From File I/O]!"},
      {missing, "Can not open file: " + missing.string() + " [From File I/O]!"},
      {work.path / "board.neutral",
       "Output file is also an input file: " + (work.path / "board.neutral").string() + " [From Write Board Page]!"},
  };
  for (const auto& failure : failures) {
    console = console_output([&] { EXPECT_FALSE(save_as(failure.path)) << failure.path; });
    EXPECT_EQ(console, "# ! Error: " + failure.error + "\n");
  }
  EXPECT_TRUE(fs::is_directory(work.path / "taken.html"));
  EXPECT_TRUE(fs::is_empty(work.path / "taken.html"));
  EXPECT_EQ(file_text(work.path / "board.neutral"), "");
  EXPECT_EQ(std::distance(fs::directory_iterator(work.path), fs::directory_iterator()), 3);
}
