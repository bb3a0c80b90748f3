// Makes the next revision of a benchmark board's neutral file, as an engineering change would:
// about 1 % of the placed components moved, turned or flipped (their pins with them), about 1 %
// of the pins given another pad, about 1 % of the vias removed and as many added beside others.
// A fixed seed drives an own splitmix64 generator, so the revision is the same on every machine.
// Lines that go on on the next line are passed on unchanged.
//
// usage: revise SEED IN.neutral OUT.neutral

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct prng {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  int64_t below(int64_t n) { return static_cast<int64_t>((next() >> 11) % static_cast<uint64_t>(n)); }
  bool chance(int per_mille) { return below(1000) < per_mille; }
};

/// The words of a line split at single blanks; a quoted word keeps its blanks.
std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  for (char c : line) {
    if (c == '\'') quoted = !quoted;
    if (c == ' ' && !quoted) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

std::string joined(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty()) line.push_back(' ');
    line += word;
  }
  return line;
}

bool keyword_is(const std::string& word, std::string_view keyword) {
  if (word.size() != keyword.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = word[i] >= 'a' && word[i] <= 'z' ? static_cast<char>(word[i] - 'a' + 'A') : word[i];
    if (c != keyword[i]) return false;
  }
  return true;
}

/// A decimal of at most two places as hundredths; false for anything else.
bool hundredths_of(const std::string& text, int64_t& value) {
  char* end = nullptr;
  double parsed = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0') return false;
  value = static_cast<int64_t>(parsed * 100 + (parsed < 0 ? -0.5 : 0.5));
  return true;
}

std::string decimal_of(int64_t hundredths) {
  char text[32];
  int64_t whole = hundredths / 100;
  int64_t part = hundredths % 100;
  if (part < 0) part = -part;
  if (part == 0) {
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(whole));
  } else {
    std::snprintf(text, sizeof text, "%s%lld.%02lld", hundredths < 0 && whole == 0 ? "-" : "",
                  static_cast<long long>(whole), static_cast<long long>(part));
  }
  return text;
}

/// Moves the words at `at` and `at + 1` (x and y) by the offset; false when they are no numbers.
bool move(std::vector<std::string>& words, std::size_t at, int64_t dx, int64_t dy) {
  int64_t x = 0;
  int64_t y = 0;
  if (words.size() <= at + 1 || !hundredths_of(words[at], x) || !hundredths_of(words[at + 1], y)) return false;
  words[at] = decimal_of(x + dx);
  words[at + 1] = decimal_of(y + dy);
  return true;
}

enum class change { none, moved, turned, flipped };

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: revise SEED IN.neutral OUT.neutral\n");
    return 2;
  }
  prng random{std::strtoull(argv[1], nullptr, 0)};
  FILE* in = std::fopen(argv[2], "rb");
  FILE* out = in != nullptr ? std::fopen(argv[3], "wb") : nullptr;
  if (in == nullptr || out == nullptr) {
    std::fprintf(stderr, "revise: can not open %s\n", in == nullptr ? argv[2] : argv[3]);
    return 1;
  }
  std::string line;
  std::string previous_pad;  // the pad of the pin before, another pin's pad to swap in
  change component = change::none;
  int64_t dx = 0;
  int64_t dy = 0;
  int64_t counts[6] = {};  // moved, turned, flipped components; pads; vias removed, added
  bool continued = false;  // the line before goes on on this one
  for (int c = std::fgetc(in); c != EOF; c = std::fgetc(in)) {
    if (c != '\n') {
      line.push_back(static_cast<char>(c));
      continue;
    }
    bool goes_on = line.size() >= 2 && line.compare(line.size() - 2, 2, " -") == 0;
    std::vector<std::string> words = continued || goes_on ? std::vector<std::string>{} : words_of(line);
    std::string written = line;
    bool drop = false;
    std::string extra;
    if (!words.empty() && keyword_is(words[0], "COMP")) {
      component = change::none;
      if (words.size() >= 9 && random.chance(10)) {
        component = static_cast<change>(1 + random.below(3));
        ++counts[static_cast<int>(component) - 1];
        dx = (random.below(1001) - 500) * 100;
        dy = (random.below(1001) - 500) * 100;
        if (component == change::moved && move(words, 5, dx, dy)) written = joined(words);
      }
    } else if (!words.empty() && keyword_is(words[0], "C_PIN") && words.size() >= 9) {
      bool edited = false;
      if (component == change::moved) edited = move(words, 2, dx, dy);
      if (component == change::turned) {
        words[6] = std::to_string((std::atoll(words[6].c_str()) + 90) % 360);
        edited = true;
      }
      if (component == change::flipped) {
        bool far = words[5] == "2";
        words[5] = std::string(1, far ? '1' : '2');
        edited = true;
      }
      // The pad: the words between the turn and the net, quoted or not.
      std::string pad = words[7];
      for (std::size_t i = 8; i + 1 < words.size(); ++i) pad += " " + words[i];
      if (!previous_pad.empty() && previous_pad != pad && random.chance(10)) {
        std::string net = words.back();
        words.resize(7);
        words.push_back(previous_pad);
        words.push_back(net);
        edited = true;
        ++counts[3];
      }
      previous_pad = pad;
      if (edited) written = joined(words);
    } else if (!words.empty() && keyword_is(words[0], "N_VIA") && words.size() >= 6) {
      if (random.chance(10)) {
        drop = true;
        ++counts[4];
      } else if (random.chance(10)) {
        std::vector<std::string> beside = words;
        if (move(beside, 1, 2000, 0)) {
          extra = joined(beside);
          ++counts[5];
        }
      }
    }
    if (!drop) std::fprintf(out, "%s\n", written.c_str());
    if (!extra.empty()) std::fprintf(out, "%s\n", extra.c_str());
    continued = goes_on;
    line.clear();
  }
  if (!line.empty()) std::fprintf(out, "%s", line.c_str());
  if (std::fclose(out) != 0 || std::ferror(in)) {
    std::fprintf(stderr, "revise: write error on %s\n", argv[3]);
    return 1;
  }
  std::fclose(in);
  std::printf("revised: %lld components moved, %lld turned, %lld flipped; %lld pads changed; %lld vias removed, "
              "%lld added\n",
              static_cast<long long>(counts[0]), static_cast<long long>(counts[1]), static_cast<long long>(counts[2]),
              static_cast<long long>(counts[3]), static_cast<long long>(counts[4]), static_cast<long long>(counts[5]));
  return 0;
}
