// Generates a realistic board design for the benchmark: the artwork order file, the tech file and
// the neutral file. The output depends only on the size asked for: a fixed seed drives an own
// splitmix64 generator and every coordinate is computed in integer hundredths of a mil, so the
// files are byte-identical on every machine and library version.
//
// usage: generate small|medium|large|nets OUTDIR
//   writes OUTDIR/order.rules, OUTDIR/tech.rules and OUTDIR/board.neutral
// "nets" is a board of the size of medium shaped to stress what depends on nets: many of them
// (a lot with vias alone), big ones of hundreds of pins beside many of one to three, components
// stacked on one another so that net pins share their places, net pins named otherwise than
// their component pins (found by their place), and long hierarchical names of components and nets.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

/// Size parameters of one benchmark design.
struct design_size {
  const char* name;
  int64_t components;
  int64_t vias;
  int64_t pin_pads;
  int64_t via_pads;
  int copper_layers;
  int64_t board_width;   ///< hundredths of a mil
  int64_t board_height;  ///< hundredths of a mil
  // The shape of the nets; the defaults are those of the plain boards, which draw no more
  // random numbers than they always did.
  int small_net_min = 2;  ///< pins of a signal net that is not big
  int small_net_max = 6;
  int big_net_per_mille = 0;  ///< signal nets that are big, of big_net_min to big_net_max pins
  int big_net_min = 0;
  int big_net_max = 0;
  int64_t lone_nets = 0;      ///< nets no pin belongs to (vias may)
  int stacked_per_mille = 0;  ///< components placed on the one before them, footprint and all
  int renamed_per_mille = 0;  ///< N_PIN lines naming their pin otherwise than its C_PIN line
  bool long_names = false;    ///< components and nets named by long hierarchical paths
};

constexpr design_size sizes[] = {
    {"small", 1000, 1200, 180, 20, 8, 800000, 600000},
    {"medium", 50000, 60000, 1800, 200, 10, 6000000, 4500000},
    {"large", 200000, 250000, 18000, 2000, 10, 12000000, 9000000},
    {"nets", 60000, 80000, 1800, 200, 10, 6000000, 4500000, 1, 3, 5, 100, 2000, 100000, 150, 100, true},
};

/// splitmix64: tiny, fast and the same everywhere.
struct prng {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  /// A number in [0, n).
  int64_t below(int64_t n) { return static_cast<int64_t>((next() >> 11) % static_cast<uint64_t>(n)); }
  /// A number in [lo, hi].
  int64_t range(int64_t lo, int64_t hi) { return lo + below(hi - lo + 1); }
  /// True with a chance of per_mille / 1000.
  bool chance(int per_mille) { return below(1000) < per_mille; }
};

/// An output file written through one large buffer.
struct out_file {
  FILE* stream = nullptr;
  std::string buffer;
  std::string path;

  void open(const std::string& file_path) {
    path = file_path;
    stream = std::fopen(path.c_str(), "wb");
    if (stream == nullptr) {
      std::fprintf(stderr, "generate: can not write %s\n", path.c_str());
      std::exit(1);
    }
    buffer.reserve(1 << 21);
  }
  void flush() {
    if (!buffer.empty() && std::fwrite(buffer.data(), 1, buffer.size(), stream) != buffer.size()) {
      std::fprintf(stderr, "generate: write error on %s\n", path.c_str());
      std::exit(1);
    }
    buffer.clear();
  }
  void close() {
    flush();
    if (std::fclose(stream) != 0) {
      std::fprintf(stderr, "generate: write error on %s\n", path.c_str());
      std::exit(1);
    }
  }
  out_file& operator<<(std::string_view text) {
    buffer.append(text);
    if (buffer.size() > (1 << 20)) flush();
    return *this;
  }
  out_file& operator<<(char c) {
    buffer.push_back(c);
    return *this;
  }
  out_file& operator<<(int64_t value) {
    char digits[24];
    int n = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
    buffer.append(digits, static_cast<size_t>(n));
    return *this;
  }
};

/// Hundredths of a mil written as a plain decimal: "1250", "-37.5", "0.05".
struct mils {
  int64_t hundredths;
};

out_file& operator<<(out_file& out, mils value) {
  int64_t v = value.hundredths;
  if (v < 0) {
    out << '-';
    v = -v;
  }
  out << static_cast<int64_t>(v / 100);
  int64_t fraction = v % 100;
  if (fraction != 0) {
    out << '.' << static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0) out << static_cast<char>('0' + fraction % 10);
  }
  return out;
}

/// One copper layer of the stackup.
struct copper_layer {
  std::string physical_name;  ///< the name pads and shapes use
  std::string logical_name;   ///< the SIGNAL_/POWER_ name the artwork layer and the tech file share
};

/// The copper stackup: TOP, alternating inner signal and plane layers, BOTTOM.
std::vector<copper_layer> make_stackup(int count) {
  std::vector<copper_layer> layers;
  for (int i = 1; i <= count; ++i) {
    char name[32];
    char logical[32];
    if (i == 1) {
      std::snprintf(name, sizeof name, "TOP");
      std::snprintf(logical, sizeof logical, "SIGNAL_TOP");
    } else if (i == count) {
      std::snprintf(name, sizeof name, "BOTTOM");
      std::snprintf(logical, sizeof logical, "SIGNAL_BOTTOM");
    } else if (i % 4 == 2) {
      std::snprintf(name, sizeof name, "GND%02d", i);
      std::snprintf(logical, sizeof logical, "POWER_GND%02d", i);
    } else if (i % 4 == 0) {
      std::snprintf(name, sizeof name, "PWR%02d", i);
      std::snprintf(logical, sizeof logical, "POWER_PWR%02d", i);
    } else {
      std::snprintf(name, sizeof name, "IN%02d", i);
      std::snprintf(logical, sizeof logical, "SIGNAL_IN%02d", i);
    }
    layers.push_back({name, logical});
  }
  return layers;
}

constexpr int mask_top_index = 21;
constexpr int mask_bottom_index = 22;

void write_tech_file(const std::string& path, const std::vector<copper_layer>& layers) {
  out_file out;
  out.open(path);
  out << "// Physical layers of the benchmark board\n"
         "$$version(\"4.2\");\n"
         "/* copper layers, top to bottom;\n"
         "   each lists the logical names the artwork order file may use */\n";
  for (size_t i = 0; i < layers.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    out << (i % 2 == 0 ? "$$define_physical_layer(" : "$$Define_Physical_Layer(") << int64_t{index} << ", "
        << layers[i].physical_name << ", " << layers[i].logical_name << ", ";
    if (i == 0) {
      out << "\"COMPONENT SIDE\", ";
    } else if (i + 1 == layers.size()) {
      out << "\n        \"SOLDER SIDE\", ";
    }
    out << "'" << layers[i].physical_name << "');\n";
  }
  out << "$$DEFINE_PHYSICAL_LAYER(" << int64_t{mask_top_index} << ", SOLDERMASK_TOP, MASK_TOP);\n"
      << "$$define_physical_layer(\"" << int64_t{mask_bottom_index} << "\", SOLDERMASK_BOTTOM, MASK_BOTTOM);\n"
      << "$$define_physical_layer(31, SILKSCREEN_TOP, SILK_TOP);  // not copper\n"
      << "$$define_physical_layer(32, SILKSCREEN_BOTTOM, SILK_BOTTOM);\n";
  out.close();
}

void write_order_file(const std::string& path, const std::vector<copper_layer>& layers, const char* board) {
  out_file out;
  out.open(path);
  out << "// Artwork order of the benchmark board " << board << "\n"
      << "$$create_board(\"" << board << "\", @mark);\n"
      << "$$attribute(\"ARTWORK_99_LAYER_DEFINITION\", \"SIGNAL_TOP\", @nomark, @noscale, \"" << board << "\");\n"
      << "$$attribute(\"BOARD_THICKNESS\", \"62\", @nomark, @noscale, \"" << board << "\");\n"
      << "$$CREATE_STACKUP(\"STACKUP_1\");\n"
      << "$$attribute(\"STACKUP_THICKNESS\", \"62.0\", @nomark, @noscale, STACKUP_1);\n";
  const int count = static_cast<int>(layers.size());
  for (int i = 0; i < count; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%02d", i + 1);
    out << (i % 4 == 3 ? "$$Attribute(" : "$$attribute(") << "\"ARTWORK_" << number << "_LAYER_DEFINITION\", \""
        << layers[static_cast<size_t>(i)].logical_name << ", " << layers[static_cast<size_t>(i)].physical_name
        << " [COPPER]\", " << (i % 2 == 0 ? "@mark" : "@NoMark") << ", @noscale, STACKUP_1";
    if (i % 3 == 1) out << ",\n    [0.0014, 1]";
    out << ");\n";
  }
  // Non-copper artwork layers: defined, tied to their physical layers, never listed in the output.
  out << "$$attribute(\"ARTWORK_" << int64_t{count + 1}
      << "_LAYER_DEFINITION\", \"SILK_TOP\", @nomark, @noscale, STACKUP_1);\n"
      << "$$attribute(\"ARTWORK_" << int64_t{count + 2}
      << "_LAYER_DEFINITION\", \"MASK_TOP, [SOLDERMASK]\", @nomark, @noscale, STACKUP_1);\n"
      << "$$attribute(\"artwork_" << int64_t{count + 3}
      << "_layer_definition\", \"MASK_BOTTOM\", @nomark, @noscale, STACKUP_1);\n"
      << "$$create_via(\"VIA_STD\");\n"
      << "$$attribute(\"ARTWORK_98_LAYER_DEFINITION\", \"POWER_GND02\", @nomark, @noscale, "
         "VIA_STD);\n"
      << "$$create_component(\"U1\");\n"
      << "$$attribute(\"PART_NUMBER\", \"74HC00\", @nomark, @noscale, U1);\n";
  out.close();
}

/// Technology of a pad.
enum class pad_kind { pin_thru, pin_surf, pin_blind, via_thru, via_seg, via_bur };

/// A pad definition: its name, kind, layer range (1-based copper indexes) and size.
struct pad_def {
  std::string name;
  pad_kind kind;
  int from_layer;
  int to_layer;
  int64_t width;   ///< hundredths of a mil
  int64_t height;  ///< hundredths of a mil
  bool round;
};

std::string pad_name(prng& random, pad_kind kind, int64_t serial) {
  static constexpr const char* prefixes[] = {"PTH", "SMD", "BLD", "VTH", "VSG", "VBR"};
  char text[48];
  const char* prefix = prefixes[static_cast<int>(kind)];
  if (random.chance(8)) {
    std::snprintf(text, sizeof text, "'%s %lld'", prefix, static_cast<long long>(serial));
  } else {
    std::snprintf(text, sizeof text, "%s%lld_%c", prefix, static_cast<long long>(serial),
                  static_cast<char>('A' + serial % 26));
  }
  return text;
}

std::vector<pad_def> make_pads(prng& random, const design_size& size) {
  std::vector<pad_def> pads;
  const int layers = size.copper_layers;
  for (int64_t i = 0; i < size.pin_pads + size.via_pads; ++i) {
    pad_def pad;
    const bool via = i % ((size.pin_pads + size.via_pads) / size.via_pads) == 0;
    const int64_t roll = random.below(100);
    if (via) {
      pad.kind = roll < 60 ? pad_kind::via_thru : roll < 85 ? pad_kind::via_seg : pad_kind::via_bur;
    } else {
      pad.kind = roll < 30 ? pad_kind::pin_thru : roll < 90 ? pad_kind::pin_surf : pad_kind::pin_blind;
    }
    pad.name = pad_name(random, pad.kind, i);
    pad.round = via || pad.kind == pad_kind::pin_thru ? !random.chance(150) : random.chance(200);
    pad.width = via ? random.range(16, 40) * 100 : random.range(8, 90) * 100 + random.below(2) * 50;
    pad.height = pad.round ? pad.width : random.range(8, 90) * 100;
    switch (pad.kind) {
      case pad_kind::pin_thru:
      case pad_kind::via_thru:
        pad.from_layer = 1;
        pad.to_layer = layers;
        break;
      case pad_kind::pin_surf: pad.from_layer = pad.to_layer = 1; break;
      case pad_kind::pin_blind:
        pad.from_layer = 1;
        pad.to_layer = static_cast<int>(random.range(2, 3));
        break;
      case pad_kind::via_seg:
        pad.from_layer = random.chance(500) ? 1 : layers - 2;
        pad.to_layer = pad.from_layer + 2;
        break;
      case pad_kind::via_bur:
        pad.from_layer = static_cast<int>(random.range(2, 3));
        pad.to_layer = static_cast<int>(random.range(layers - 3, layers - 1));
        break;
    }
    pads.push_back(pad);
  }
  return pads;
}

/// A pad name as another line refers to it: mostly as defined, now and then in other letter case.
std::string pad_reference(prng& random, const pad_def& pad) {
  std::string name = pad.name;
  if (random.chance(30)) {
    for (char& c : name) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return name;
}

void write_shape(out_file& out, const pad_def& pad, const std::string& layer, bool round, int64_t width, int64_t height,
                 int64_t offset_x, int64_t offset_y) {
  out << "P_SHAPE " << pad.name << ' ' << layer << ' ';
  if (round) {
    out << "CIRCLE " << mils{width};
  } else {
    out << "RECTANGLE " << mils{width} << ' ' << mils{height};
  }
  if (offset_x != 0 || offset_y != 0) out << " X " << mils{offset_x} << ' ' << mils{offset_y};
  out << '\n';
}

const char* pad_category(pad_kind kind) { return kind >= pad_kind::via_thru ? "VIA" : "PIN"; }

const char* pad_technology(pad_kind kind) {
  static constexpr const char* words[] = {"THRU", "SURF", "BLIND", "THRU", "SEG", "BUR"};
  return words[static_cast<int>(kind)];
}

void write_pad_line(out_file& out, prng& random, const pad_def& pad, const std::vector<copper_layer>& layers) {
  const bool lower_words = random.chance(50);
  out << (lower_words ? "pad " : "PAD ")
      << (lower_words ? (pad.kind >= pad_kind::via_thru ? "via" : "pin") : pad_category(pad.kind)) << ' ' << pad.name
      << ' ' << pad_technology(pad.kind) << ' ';
  if (random.chance(300)) {
    out << "none";
  } else {
    out << mils{pad.width / 2};
  }
  if (pad.kind >= pad_kind::via_thru) {
    out << '\n';
    return;
  }
  const std::string& from = layers[static_cast<size_t>(pad.from_layer - 1)].physical_name;
  const std::string& to = layers[static_cast<size_t>(pad.to_layer - 1)].physical_name;
  if (random.chance(20)) out << " -\n   ";
  out << ' ' << from << ' ' << to;
  if (pad.kind == pad_kind::pin_surf) out << ' ' << layers.back().physical_name << ' ' << layers.back().physical_name;
  out << '\n';
}

/// The shapes of a pad: its land on each layer of its range, a mask opening on the outer sides,
/// now and then a shape on a layer the tech file does not know.
void write_pad_shapes(out_file& out, prng& random, const pad_def& pad, const std::vector<copper_layer>& layers) {
  const int count = static_cast<int>(layers.size());
  const bool surface = pad.kind == pad_kind::pin_surf;
  const int64_t offset_x = surface && random.chance(150) ? random.range(-5, 5) * 100 : 0;
  const int64_t offset_y = surface && random.chance(150) ? random.range(-5, 5) * 50 : 0;
  for (int layer = pad.from_layer; layer <= pad.to_layer; ++layer) {
    const bool inner = layer != 1 && layer != count;
    const int64_t inner_width = pad.width * 4 / 5;
    write_shape(out, pad, layers[static_cast<size_t>(layer - 1)].physical_name, pad.round || inner,
                inner ? inner_width : pad.width, pad.height, offset_x, offset_y);
  }
  if (surface) {
    write_shape(out, pad, layers.back().physical_name, pad.round, pad.width, pad.height, -offset_x, offset_y);
  }
  if (pad.kind <= pad_kind::pin_blind) {
    write_shape(out, pad, "SOLDERMASK_TOP", pad.round, pad.width + 400, pad.height + 400, offset_x, offset_y);
    if (pad.kind == pad_kind::pin_thru || surface) {
      write_shape(out, pad, "SOLDERMASK_BOTTOM", pad.round, pad.width + 400, pad.height + 400, offset_x, offset_y);
    }
  }
  if (random.chance(40)) write_shape(out, pad, "DRILL", true, pad.width / 2, 0, 0, 0);
}

/// A footprint kind: its name, its pin names, pin offsets and the pad of each pin.
struct geom_def {
  std::string name;
  std::string kind;  ///< part kind word of the components using it
  std::vector<std::string> pin_names;
  std::vector<int64_t> pin_x;
  std::vector<int64_t> pin_y;
  std::vector<int32_t> pin_pad;
  std::vector<int16_t> pin_turn;  ///< extra rotation of a pin's pad (0 or 90)
};

/// Pin counts of the footprint kinds with their weights per mille; their mean is about six.
constexpr int pin_count_table[][2] = {{2, 540}, {3, 100}, {4, 50},  {6, 50},  {8, 80}, {14, 70},
                                      {16, 50}, {20, 30}, {28, 15}, {48, 10}, {100, 5}};

int pick_pin_count(prng& random) {
  int64_t roll = random.below(1000);
  for (const auto& row : pin_count_table) {
    if (roll < row[1]) return row[0];
    roll -= row[1];
  }
  return 2;
}

std::string pin_name(prng& random, int index, int count) {
  char text[32];
  if (count >= 48) {
    static constexpr char rows[] = "ABCDEFGHJKLMNPRTUVWY";
    std::snprintf(text, sizeof text, "%c%d", rows[index / 10 % 20], index % 10 + 1);
  } else if (random.chance(3)) {
    std::snprintf(text, sizeof text, "'G%d''S'", index + 1);  // reads back as G1'S
  } else if (random.chance(2)) {
    std::snprintf(text, sizeof text, "'Q\"%d'", index + 1);  // a double quote inside the name
  } else if (random.chance(5)) {
    std::snprintf(text, sizeof text, "\"GATE %d\"", index + 1);
  } else {
    std::snprintf(text, sizeof text, "%d", index + 1);
  }
  return text;
}

/// Picks a pad of the wanted family (pin pads only), falling back to any pin pad.
int32_t pick_pin_pad(prng& random, const std::vector<pad_def>& pads, bool through) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    const auto index = static_cast<size_t>(random.below(static_cast<int64_t>(pads.size())));
    const pad_kind kind = pads[index].kind;
    if (kind >= pad_kind::via_thru) continue;
    if ((kind == pad_kind::pin_thru) == through || attempt > 8) return static_cast<int32_t>(index);
  }
  for (size_t i = 0; i < pads.size(); ++i) {
    if (pads[i].kind < pad_kind::via_thru) return static_cast<int32_t>(i);
  }
  return 0;
}

std::vector<geom_def> make_geoms(prng& random, const std::vector<pad_def>& pads, int64_t count) {
  std::vector<geom_def> geoms;
  static constexpr const char* kinds[] = {"RES", "CAP", "IC", "CONN", "IND", "DIODE"};
  for (int64_t g = 0; g < count; ++g) {
    geom_def geom;
    const int pins = pick_pin_count(random);
    const bool through = random.chance(250);
    geom.kind = pins <= 2    ? kinds[random.below(2)]
                : pins <= 3  ? "DIODE"
                : pins >= 48 ? "IC"
                             : kinds[2 + random.below(4)];
    char name[64];
    std::snprintf(name, sizeof name, "%s%d_%s%05lld", through ? "DIP" : "SO", pins, geom.kind.c_str(),
                  static_cast<long long>(g));
    geom.name = name;
    const int32_t main_pad = pick_pin_pad(random, pads, through);
    const int32_t other_pad = pick_pin_pad(random, pads, through);
    const int64_t pitch = random.range(2, 10) * 500;
    const int rows = pins >= 48 ? 10 : pins >= 4 ? 2 : 1;
    const int per_row = (pins + rows - 1) / rows;
    for (int p = 0; p < pins; ++p) {
      const int row = p / per_row;
      const int column = p % per_row;
      geom.pin_names.push_back(pin_name(random, p, pins));
      geom.pin_x.push_back((column * 2 - (per_row - 1)) * pitch / 2);
      geom.pin_y.push_back((row * 2 - (rows - 1)) * pitch * 3 / 2);
      geom.pin_pad.push_back(p == 0 && pins > 2 ? other_pad : main_pad);
      geom.pin_turn.push_back(static_cast<int16_t>(rows == 2 && pins >= 8 && p % 7 == 3 ? 90 : 0));
    }
    geoms.push_back(std::move(geom));
  }
  return geoms;
}

/// A placed (or unplaced) component.
struct comp_def {
  int32_t geom;
  int64_t x;
  int64_t y;
  int16_t rotation;
  int8_t side;
  bool placed;
};

std::vector<comp_def> make_comps(prng& random, const design_size& size, int64_t geoms) {
  std::vector<comp_def> comps;
  comps.reserve(static_cast<size_t>(size.components));
  static constexpr int16_t rotations[] = {0, 90, 180, 270};
  for (int64_t i = 0; i < size.components; ++i) {
    if (size.stacked_per_mille > 0 && i > 0 && random.chance(size.stacked_per_mille)) {
      // On the component before it, footprint and all: every pin shares its place with one.
      comps.push_back(comps.back());
      comps.back().placed = true;
      continue;
    }
    comp_def comp;
    comp.geom = static_cast<int32_t>(random.below(geoms));
    comp.x = random.range(-size.board_width / 2, size.board_width / 2);
    comp.y = random.range(-size.board_height / 2, size.board_height / 2);
    comp.rotation = random.chance(50) ? int16_t{45} : rotations[random.below(4)];
    comp.side = static_cast<int8_t>(random.chance(300) ? 2 : 1);
    comp.placed = !random.chance(5);
    comps.push_back(comp);
  }
  return comps;
}

/// Turns a footprint offset by the component's placement (integer arithmetic, so no library
/// rounding enters the generated file).
void place_offset(const comp_def& comp, int64_t x, int64_t y, int64_t& out_x, int64_t& out_y) {
  if (comp.side == 2) x = -x;
  switch (comp.rotation) {
    case 90:
      out_x = -y;
      out_y = x;
      break;
    case 180:
      out_x = -x;
      out_y = -y;
      break;
    case 270:
      out_x = y;
      out_y = -x;
      break;
    case 45:
      out_x = (x - y) * 7071 / 10000;
      out_y = (x + y) * 7071 / 10000;
      break;
    default: out_x = x; out_y = y;
  }
  out_x += comp.x;
  out_y += comp.y;
}

/// A long hierarchical path of blocks for the index, ending in "-" (or "/" between the parts of
/// a net's name): the names of a board designed in sheets.
std::string block_path(int64_t index, char separator) {
  static constexpr const char* blocks[] = {"MAINBOARD", "BACKPLANE", "CARRIER"};
  static constexpr const char* units[] = {"DDR4_CHANNEL", "PCIE_SWITCH", "POWER_STAGE", "SERDES_QUAD", "CLOCK_TREE"};
  char text[96];
  std::snprintf(text, sizeof text, "%s%c%s_%02lld%cLANE_%lld%c", blocks[index / 97 % 3], separator,
                units[index / 13 % 5], static_cast<long long>(index / 7 % 40), separator,
                static_cast<long long>(index % 8), separator);
  return text;
}

std::string comp_name(const geom_def& geom, int64_t index, bool long_names) {
  static constexpr const char* kinds[][2] = {{"RES", "R"},  {"CAP", "C"}, {"IC", "U"},
                                             {"CONN", "J"}, {"IND", "L"}, {"DIODE", "D"}};
  const char* prefix = "X";
  for (const auto& row : kinds) {
    if (geom.kind == row[0]) prefix = row[1];
  }
  return (long_names ? block_path(index / 50, '-') : std::string()) + prefix + std::to_string(index + 1);
}

constexpr const char* power_nets[] = {"GND", "VCC", "+3V3", "+1V8", "VDDIO"};
constexpr int power_net_count = 5;

std::string net_name(int32_t net, bool long_names) {
  if (net < power_net_count) return power_nets[net];
  char text[32];
  std::snprintf(text, sizeof text, "N%06d", net);
  return long_names ? "/" + block_path(net / 20, '/') + text + "_SIGNAL" : text;
}

/// Gives every component pin a net (-1 for a pin left unconnected): a share to the power nets,
/// the rest in signal nets of two to six pins drawn from all over the board.
std::vector<int32_t> make_pin_nets(prng& random, const design_size& shape, int64_t pins, int32_t& net_count) {
  std::vector<int32_t> nets(static_cast<size_t>(pins), -1);
  std::vector<int64_t> signal;
  for (int64_t i = 0; i < pins; ++i) {
    const int64_t roll = random.below(1000);
    if (roll < 120) {
      nets[static_cast<size_t>(i)] = 0;
    } else if (roll < 170) {
      nets[static_cast<size_t>(i)] = static_cast<int32_t>(1 + random.below(power_net_count - 1));
    } else if (roll >= 200) {
      signal.push_back(i);
    }
  }
  for (size_t i = signal.size(); i > 1; --i) {
    const auto j = static_cast<size_t>(random.below(static_cast<int64_t>(i)));
    std::swap(signal[i - 1], signal[j]);
  }
  int32_t net = power_net_count;
  for (size_t i = 0; i < signal.size();) {
    const bool big = shape.big_net_per_mille > 0 && random.chance(shape.big_net_per_mille);
    const auto size = static_cast<size_t>(big ? random.range(shape.big_net_min, shape.big_net_max)
                                              : random.range(shape.small_net_min, shape.small_net_max));
    for (size_t k = 0; k < size && i < signal.size(); ++k, ++i) {
      nets[static_cast<size_t>(signal[i])] = net;
    }
    ++net;
  }
  net_count = net + static_cast<int32_t>(shape.lone_nets);
  return nets;
}

/// Everything the neutral file is written from.
struct design {
  design_size size;
  std::vector<copper_layer> layers;
  std::vector<pad_def> pads;
  std::vector<geom_def> geoms;
  std::vector<comp_def> comps;
  std::vector<int32_t> pin_nets;
  int32_t net_count = 0;
};

void write_pads(out_file& out, prng& random, const design& d, size_t first, size_t last, bool shapes_after) {
  for (size_t i = first; i < last; ++i) {
    write_pad_line(out, random, d.pads[i], d.layers);
    if (!shapes_after) write_pad_shapes(out, random, d.pads[i], d.layers);
  }
  if (shapes_after) {
    for (size_t i = first; i < last; ++i) write_pad_shapes(out, random, d.pads[i], d.layers);
  }
}

/// Pads written a second time under another letter case: the first definition must win.
void write_shadow_pads(out_file& out, const design& d) {
  for (size_t i = 7; i < d.pads.size(); i += 997) {
    std::string name = d.pads[i].name;
    for (char& c : name) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    out << "PAD PIN " << name << " SURF 1 " << d.layers.back().physical_name << ' ' << d.layers.back().physical_name
        << " TOP TOP\n"
        << "P_SHAPE " << name << " TOP RECTANGLE 1 1\n";
  }
}

void write_geoms(out_file& out, prng& random, const design& d) {
  static constexpr const char* mounts[] = {"Thru", "Surf", "Blind"};
  for (const geom_def& geom : d.geoms) {
    out << (random.chance(20) ? "Geom " : "GEOM ") << geom.name << '\n';
    for (size_t p = 0; p < geom.pin_names.size(); ++p) {
      const pad_def& pad = d.pads[static_cast<size_t>(geom.pin_pad[p])];
      out << "G_PIN " << geom.pin_names[p] << ' ' << mils{geom.pin_x[p]} << ' ' << mils{geom.pin_y[p]} << ' '
          << pad.name << ' ' << mounts[static_cast<int>(pad.kind) % 3];
      if (pad.kind == pad_kind::pin_thru) out << ' ' << mils{pad.width / 2};
      out << '\n';
    }
  }
}

void write_comps(out_file& out, prng& random, const design& d) {
  int64_t pin_serial = 0;
  for (size_t c = 0; c < d.comps.size(); ++c) {
    const comp_def& comp = d.comps[c];
    const geom_def& geom = d.geoms[static_cast<size_t>(comp.geom)];
    const std::string name = comp_name(geom, static_cast<int64_t>(c), d.size.long_names);
    out << (random.chance(20) ? "comp " : "COMP ") << name << ' ' << geom.name << ' ';
    if (geom.kind == "RES") {
      out << int64_t{random.range(1, 999)} << "K ";
    } else if (geom.kind == "CAP") {
      out << int64_t{random.range(1, 470)} << "NF ";
    } else {
      out << "PN" << int64_t{random.range(1000, 9999)} << ' ';
    }
    out << geom.kind;
    if (comp.placed) {
      out << ' ' << mils{comp.x} << ' ' << mils{comp.y} << ' ' << int64_t{comp.rotation} << ' ' << int64_t{comp.side};
    }
    out << '\n';
    for (size_t p = 0; p < geom.pin_names.size(); ++p, ++pin_serial) {
      int64_t x = 0;
      int64_t y = 0;
      place_offset(comp, geom.pin_x[p], geom.pin_y[p], x, y);
      const pad_def& pad = d.pads[static_cast<size_t>(geom.pin_pad[p])];
      const int32_t net = d.pin_nets[static_cast<size_t>(pin_serial)];
      const int64_t rotation = (comp.rotation + geom.pin_turn[p]) % 360;
      out << (random.chance(10) ? "C_Pin " : "C_PIN ") << geom.pin_names[p] << ' ' << mils{x} << ' ' << mils{y}
          << " -1 " << int64_t{comp.side} << ' ' << rotation;
      if (random.chance(2)) out << " -\n    ";
      out << ' ' << pad_reference(random, pad) << ' '
          << (net < 0 ? std::string("NC") : net_name(net, d.size.long_names)) << '\n';
    }
  }
}

/// A via of a net: its position and pad.
struct via_def {
  int64_t x;
  int64_t y;
  int32_t pad;
};

void write_nets(out_file& out, prng& random, const design& d) {
  // The pins of each net, in board order, and the vias of each net.
  std::vector<int64_t> first(static_cast<size_t>(d.net_count) + 1, 0);
  for (int32_t net : d.pin_nets) {
    if (net >= 0) ++first[static_cast<size_t>(net) + 1];
  }
  for (size_t i = 1; i < first.size(); ++i) first[i] += first[i - 1];
  std::vector<int64_t> fill(first.begin(), first.end() - 1);
  std::vector<int64_t> members(static_cast<size_t>(first.back()));
  struct pin_ref {
    int64_t comp;
    int64_t pin;
  };
  std::vector<pin_ref> refs;
  refs.reserve(d.pin_nets.size());
  for (size_t c = 0; c < d.comps.size(); ++c) {
    const size_t pins = d.geoms[static_cast<size_t>(d.comps[c].geom)].pin_names.size();
    for (size_t p = 0; p < pins; ++p) refs.push_back({static_cast<int64_t>(c), static_cast<int64_t>(p)});
  }
  for (size_t i = 0; i < d.pin_nets.size(); ++i) {
    const int32_t net = d.pin_nets[i];
    if (net >= 0) members[static_cast<size_t>(fill[static_cast<size_t>(net)]++)] = static_cast<int64_t>(i);
  }
  std::vector<int32_t> via_pads;
  for (size_t i = 0; i < d.pads.size(); ++i) {
    if (d.pads[i].kind >= pad_kind::via_thru) via_pads.push_back(static_cast<int32_t>(i));
  }
  std::vector<std::vector<via_def>> vias(static_cast<size_t>(d.net_count));
  for (int64_t v = 0; v < d.size.vias; ++v) {
    const int32_t net = random.chance(300) ? static_cast<int32_t>(random.below(power_net_count))
                                           : static_cast<int32_t>(random.below(d.net_count));
    via_def via{random.range(-d.size.board_width / 2, d.size.board_width / 2),
                random.range(-d.size.board_height / 2, d.size.board_height / 2),
                via_pads[static_cast<size_t>(random.below(static_cast<int64_t>(via_pads.size())))]};
    vias[static_cast<size_t>(net)].push_back(via);
  }
  for (int32_t net = 0; net < d.net_count; ++net) {
    const std::string name = net_name(net, d.size.long_names);
    if (net == 2) {
      out << "NET '" << name << "'\n";
    } else {
      out << (random.chance(20) ? "Net " : "NET ") << name << '\n';
    }
    for (int64_t m = first[static_cast<size_t>(net)]; m < first[static_cast<size_t>(net) + 1]; ++m) {
      const pin_ref ref = refs[static_cast<size_t>(members[static_cast<size_t>(m)])];
      const comp_def& comp = d.comps[static_cast<size_t>(ref.comp)];
      const geom_def& geom = d.geoms[static_cast<size_t>(comp.geom)];
      int64_t x = 0;
      int64_t y = 0;
      place_offset(comp, geom.pin_x[static_cast<size_t>(ref.pin)], geom.pin_y[static_cast<size_t>(ref.pin)], x, y);
      const pad_def& pad = d.pads[static_cast<size_t>(geom.pin_pad[static_cast<size_t>(ref.pin)])];
      std::string pin = geom.pin_names[static_cast<size_t>(ref.pin)];
      if (pin.front() == '\'' || pin.front() == '"') pin = pin.substr(1, pin.size() - 2);
      for (char& ch : pin) {
        if (ch == ' ' || ch == '\'' || ch == '"') ch = '_';
      }
      // Now and then named otherwise: the pin is then found by its place.
      if (d.size.renamed_per_mille > 0 && random.chance(d.size.renamed_per_mille)) pin = "ALT_" + pin;
      out << "N_PIN " << comp_name(geom, ref.comp, d.size.long_names) << '-' << pin << ' ' << mils{x} << ' ' << mils{y}
          << ' ' << pad.name << ' ' << int64_t{pad.from_layer};
      if (random.chance(700)) out << ' ' << int64_t{comp.side == 2 ? d.size.copper_layers : pad.to_layer};
      out << '\n';
    }
    for (const via_def& via : vias[static_cast<size_t>(net)]) {
      const pad_def& pad = d.pads[static_cast<size_t>(via.pad)];
      out << "N_VIA " << mils{via.x} << ' ' << mils{via.y};
      if (random.chance(2)) out << "  -\n\t";
      out << ' ' << pad_reference(random, pad) << ' ' << int64_t{pad.from_layer} << ' ' << int64_t{pad.to_layer}
          << '\n';
    }
  }
}

void write_neutral_file(const std::string& path, prng& random, const design& d) {
  out_file out;
  out.open(path);
  out << "B_UNITS Mils\n"
      << "DESIGN bench_" << d.size.name << " generated\n"
      << "\n";
  const size_t half = d.pads.size() / 2;
  write_pads(out, random, d, 0, half / 2, false);
  write_pads(out, random, d, half / 2, half, true);
  write_geoms(out, random, d);
  write_comps(out, random, d);
  out << "\n";
  write_nets(out, random, d);
  out << "ATTRIBUTE pads defined after their users follow\n";
  write_pads(out, random, d, half, d.pads.size(), d.pads.size() % 2 == 0);
  write_shadow_pads(out, d);
  out.close();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: generate small|medium|large|nets OUTDIR\n");
    return 2;
  }
  const design_size* chosen = nullptr;
  for (const design_size& size : sizes) {
    if (std::strcmp(argv[1], size.name) == 0) chosen = &size;
  }
  if (chosen == nullptr) {
    std::fprintf(stderr, "generate: unknown size %s (small, medium, large or nets)\n", argv[1]);
    return 2;
  }
  const std::string dir = argv[2];
  prng random{0x5eed0000ULL + static_cast<uint64_t>(chosen - sizes)};
  design d;
  d.size = *chosen;
  d.layers = make_stackup(chosen->copper_layers);
  d.pads = make_pads(random, *chosen);
  d.geoms = make_geoms(random, d.pads, chosen->components / 4);
  d.comps = make_comps(random, *chosen, static_cast<int64_t>(d.geoms.size()));
  int64_t pins = 0;
  for (const comp_def& comp : d.comps) {
    pins += static_cast<int64_t>(d.geoms[static_cast<size_t>(comp.geom)].pin_names.size());
  }
  d.pin_nets = make_pin_nets(random, *chosen, pins, d.net_count);

  write_tech_file(dir + "/tech.rules", d.layers);
  write_order_file(dir + "/order.rules", d.layers, chosen->name);
  write_neutral_file(dir + "/board.neutral", random, d);
  std::printf("%s: %lld components, %lld pins, %lld vias, %lld pads, %d nets, %d layers\n", chosen->name,
              static_cast<long long>(chosen->components), static_cast<long long>(pins),
              static_cast<long long>(chosen->vias), static_cast<long long>(d.pads.size()), d.net_count,
              chosen->copper_layers);
  return 0;
}
