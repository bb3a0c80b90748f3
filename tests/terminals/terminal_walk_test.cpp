// The pin and via writers against a plain walk of the design that looks up every pad and places
// every extent afresh: the remembered placements, pad lookups and via extents of the writers must
// change nothing, in any order of components, nets, pins and vias, and neither must the threads
// that compute the terminals of a design read for them alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "design_builder.h"
#include "ground/text.h"
#include "support/console_sink.h"
#include "terminals/terminal_generation.h"

namespace {

using namespace design_builder;

bool pad_type_is_known(int16_t type) { return type >= pad_pin_thru && type <= pad_via_bur; }

/// What the writers must give: the terminals and the console.
struct walk_result {
  std::string terminals;
  std::string console;
};

/// The report of a pad of unknown kind, the first time a pin or via uses it.
void report_unknown_once(const pad& entry, std::vector<const pad*>& reported, std::string& console) {
  if (std::find(reported.begin(), reported.end(), &entry) != reported.end()) return;
  reported.push_back(&entry);
  console += "# ! Error: Pad " + entry.name +
             " has an unknown category or technology: its terminals are not "
             "written [From Write Artwork Terminal File]!\n";
}

/// The terminals as a walk that looks everything up again for each pin and via writes them, and
/// the reports of the pads of unknown kind it meets, each once, in the order it meets them.
walk_result plain_terminals(neutral_design& design) {
  captured_output output;
  walk_result result;
  std::vector<const pad*> reported;
  for (const comp* part = design.comps.head; part != nullptr; part = part->next) {
    if (!part->placed) continue;
    for (const comp_pin* pin = part->pins.head; pin != nullptr; pin = pin->next) {
      const pad* entry = find_pad(design, pin->pad_name);
      if (entry != nullptr && !pad_type_is_known(entry->pad_type))
        report_unknown_once(*entry, reported, result.console);
      if (entry == nullptr || !pad_type_is_known(entry->pad_type)) continue;
      bool far = pin->side == 2;
      bool near = pin->side == 1;
      write_terminal(output.file, "  ", entry->pad_type, pin->name, pin->location, pin->rotation, pin->side,
                     far    ? entry->side2_min
                     : near ? entry->side1_min
                            : point{},
                     far    ? entry->side2_max
                     : near ? entry->side1_max
                            : point{},
                     far    ? entry->side2_from
                     : near ? entry->side1_from
                            : -1,
                     far    ? entry->side2_to
                     : near ? entry->side1_to
                            : -1);
    }
  }
  for (const net* wire = design.nets.head; wire != nullptr; wire = wire->next) {
    for (const net_via* via = wire->vias.head; via != nullptr; via = via->next) {
      const pad* entry = find_pad(design, via->pad_name);
      if (entry != nullptr && !pad_type_is_known(entry->pad_type))
        report_unknown_once(*entry, reported, result.console);
      if (entry == nullptr || !pad_type_is_known(entry->pad_type)) continue;
      point min, max;
      bool first_shape = true;
      collect_shape_extents(entry->shapes.head, via->from_layer, via->to_layer, first_shape, min, max);
      write_terminal(output.file, "  ", entry->pad_type, "", via->location, 0, 1, min, max, via->from_layer,
                     via->to_layer);
    }
  }
  result.terminals = output.text();
  return result;
}

}  // namespace

TEST(TerminalWalk, WritersAgreeWithAPlainWalk) {
  for (uint32_t seed = 1; seed <= 5; ++seed) {
    std::mt19937 random(seed);
    physical_layer_list layers;
    physical_layer_list_init(layers);
    const char* layer_names[] = {"TOP", "IN1", "IN2", "BOTTOM"};
    for (int32_t i = 0; i < 4; ++i) add_physical_layer(layers, layer_names[i], i + 1);
    neutral_design* design = create_neutral_design();

    // Pads of every type (and of none), each with shapes on random layers.
    std::vector<std::string> pad_names;
    for (int i = 0; i < 40; ++i) {
      std::string name = "PAD" + std::to_string(i);
      int16_t type = static_cast<int16_t>(i % 7);
      pad* entry = add_pad(*design, name, type, layer_names[random() % 4], layer_names[random() % 4],
                           layer_names[random() % 4], layer_names[random() % 4]);
      for (auto k = random() % 4; k > 0; --k) {
        add_shape(*design, *entry, static_cast<int16_t>(1 + random() % 2), static_cast<double>(random() % 9) - 4,
                  static_cast<double>(random() % 9) - 4, 1 + static_cast<double>(random() % 30),
                  1 + static_cast<double>(random() % 30), layer_names[random() % 4]);
      }
      pad_names.push_back(name);
    }
    pad_names.push_back("NO_SUCH_PAD");
    auto any_pad_name = [&]() {
      std::string name = pad_names[random() % pad_names.size()];
      return random() % 5 == 0 ? text_upper(name) : name;  // the case of a name plays no part
    };

    // Components placed and not, with runs of pins sharing a pad, and nets with and without vias.
    const int32_t rotations[] = {0, 90, 180, 270, 45, -90};
    // The last board is large enough to be cut into several stretches of pins and of vias.
    const int components = seed == 5 ? 1500 : 60;
    const int nets = seed == 5 ? 2000 : 40;
    for (int c = 0; c < components; ++c) {
      comp* part = add_comp(*design, "C" + std::to_string(c), random() % 4 != 0);
      std::string shared = any_pad_name();
      int32_t rotation = rotations[random() % 6];
      int32_t side = static_cast<int32_t>(random() % 3);
      for (auto p = random() % 12; p > 0; --p) {
        add_pin(*design, *part, std::to_string(p), random() % 3 == 0 ? any_pad_name() : shared,
                static_cast<double>(random() % 20000) / 8, static_cast<double>(random() % 20000) / 8, side, rotation);
      }
    }
    for (int n = 0; n < nets; ++n) {
      net* wire = add_net(*design, "N" + std::to_string(n));
      for (auto v = random() % 5; v > 0; --v) {
        int32_t from = static_cast<int32_t>(1 + random() % 4);
        add_via(*design, *wire, any_pad_name(), static_cast<double>(random() % 4000),
                -static_cast<double>(random() % 4000), from, from + static_cast<int32_t>(random() % 3));
      }
    }
    resolve_pad_layers(*design, layers);
    compute_pad_extents(*design);

    walk_result expected = plain_terminals(*design);
    captured_output output;
    std::string console = console_output([&] {
      write_pin_terminals(output.file, *design, "  ");
      write_via_terminals(output.file, *design, "  ");
    });
    EXPECT_EQ(output.text(), expected.terminals) << "seed " << seed;
    // Every pad of no type that a pin or via uses is reported once, when it is first met.
    EXPECT_NE(expected.console, "") << "seed " << seed;
    EXPECT_EQ(console, expected.console) << "seed " << seed;

    // The same pins and vias as a design read for its terminals keeps them, written on one to
    // four threads: the same file, the same reports in the same order.
    for (const comp* part = design->comps.head; part != nullptr; part = part->next) {
      if (!part->placed) continue;
      for (const comp_pin* pin = part->pins.head; pin != nullptr; pin = pin->next) {
        terminal_pin& kept = *neutral_design_append_named(*design, design->terminal_pins);
        kept.name = pin->name;
        kept.pad_name = pin->pad_name;
        kept.side = pin->side;
        kept.rotation = pin->rotation;
        kept.location = pin->location;
      }
    }
    for (const net* wire = design->nets.head; wire != nullptr; wire = wire->next) {
      for (const net_via* via = wire->vias.head; via != nullptr; via = via->next) {
        terminal_via& kept = *neutral_design_append_named(*design, design->terminal_vias);
        kept.pad_name = via->pad_name;
        kept.location = via->location;
        kept.from_layer = via->from_layer;
        kept.to_layer = via->to_layer;
      }
    }
    auto comps = design->comps;
    auto wires = design->nets;
    design->comps = {};
    design->nets = {};
    for (int threads = 1; threads <= 4; ++threads) {
      for (pad* entry = design->pads.head; entry != nullptr; entry = entry->next) entry->unknown_reported = false;
      captured_output kept_output;
      std::string kept_console = console_output([&] { write_all_terminals(kept_output.file, *design, "  ", threads); });
      EXPECT_EQ(kept_output.text(), expected.terminals) << "seed " << seed << ", threads " << threads;
      EXPECT_EQ(kept_console, expected.console) << "seed " << seed << ", threads " << threads;
    }
    design->comps = comps;
    design->nets = wires;
    neutral_design_free(design);
    physical_layer_list_free(layers);
  }
}
