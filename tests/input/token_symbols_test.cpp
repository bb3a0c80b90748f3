#include "input/token_symbols.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "ground/text.h"
#include "support/rule_symbol_set.h"

namespace {
constexpr uint8_t yes = 255;
constexpr uint8_t no = 0;

/// The definitions of the rule files, with the artwork order file's keywords.
using rule_symbols = rule_symbol_set;

uint32_t keyword_id(const token_symbol_lists& lists, std::string_view text, std::size_t position) {
  const keyword_def* def = keyword_match(lists, text, position);
  return def == nullptr ? 0 : def->id;
}

// Where two registered forms could both stand at a place, registration order decides; no form
// of the rule files' set may be hidden behind an earlier one ("//@" must come before "//"), and
// each keeps its text and length, so each is found by its own text and ends where it should.
TEST(TokenSymbols, EveryRuleFormIsFoundByItsOwnText) {
  rule_symbols set;
  const token_symbol_lists& lists = set.lists;
  ASSERT_GT(lists.keywords.count, 0);
  for (const keyword_def* def = lists.keywords.head; def != nullptr; def = def->next) {
    SCOPED_TRACE(def->text);
    EXPECT_EQ(static_cast<std::size_t>(def->length), def->text.size());
    EXPECT_EQ(keyword_id(lists, def->text + "(", 0), def->id);
    EXPECT_EQ(keyword_id(lists, text_upper(def->text) + " ", 0), def->id);
  }
  ASSERT_GT(lists.punctuation.count, 0);
  for (const punctuation_def* def = lists.punctuation.head; def != nullptr; def = def->next) {
    SCOPED_TRACE(def->text);
    EXPECT_EQ(static_cast<std::size_t>(def->length), def->text.size());
    const punctuation_def* found = punctuation_match(lists, def->text + "x", 0);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->id, def->id);
  }
  ASSERT_GT(lists.comments.count, 0);
  for (const comment_def* def = lists.comments.head; def != nullptr; def = def->next) {
    SCOPED_TRACE(def->start);
    EXPECT_EQ(static_cast<std::size_t>(def->start_length), def->start.size());
    EXPECT_EQ(static_cast<std::size_t>(def->end_length), def->end.size());
    const comment_def* found = comment_start_match(lists, "x" + def->start + " text", 1);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->id, def->id);
    // The end is found whole where it stands, and not from its first character alone.
    EXPECT_TRUE(comment_end_match(*def, "text" + def->end, 4));
    if (def->end.size() > 1) {
      EXPECT_FALSE(comment_end_match(*def, "text" + def->end.substr(0, 1), 4));
    }
  }
  // Each word form starts a word of its own at its opening characters: the first form that may
  // start at a character takes it, so no two of them may share one.
  for (char c : std::string_view("$_@'\"aZ")) {
    int forms = 0;
    for (const word_def* def = lists.words.head; def != nullptr; def = def->next) forms += word_def_first(*def, c);
    EXPECT_EQ(forms, 1) << c;
  }
}

TEST(TokenSymbols, FreeEmptiesEveryList) {
  rule_symbols set;
  token_symbol_lists_free(set.lists);
  EXPECT_EQ(set.lists.keywords.head, nullptr);
  EXPECT_EQ(set.lists.punctuation.count, 0);
  EXPECT_EQ(set.lists.words.tail, nullptr);
  EXPECT_EQ(set.lists.numbers.count, 0);
  EXPECT_EQ(set.lists.comments.head, nullptr);
  // A freed set can be filled again.
  punctuation_add(set.lists.punctuation, 202, ";");
  EXPECT_EQ(punctuation_match(set.lists, ";", 0)->id, 202u);
}

TEST(TokenSymbols, EmptyListsNeverMatch) {
  token_symbol_lists lists;
  token_symbol_lists_init(lists);
  EXPECT_EQ(punctuation_match(lists, ";", 0), nullptr);
  EXPECT_EQ(keyword_match(lists, "$$attribute(", 0), nullptr);
  EXPECT_EQ(comment_start_match(lists, "//", 0), nullptr);
}

TEST(TokenSymbols, PunctuationMatchesExactCaseFirstInOrder) {
  token_symbol_lists lists;
  token_symbol_lists_init(lists);
  punctuation_add(lists.punctuation, 1, "/");
  punctuation_add(lists.punctuation, 2, "//");
  punctuation_add(lists.punctuation, 3, "AB");
  punctuation_add(lists.punctuation, 4, "=>");
  struct {
    std::string_view text;
    std::size_t position;
    uint32_t id;
  } const cases[] = {
      {"//", 0, 1},                 // the first registered wins even where a longer one also stands
      {"xAB", 1, 3},                // at the position, not at the start
      {"ab", 0, 0},                 // letter case counts
      {"Ab", 0, 0},  {"=", 0, 0},   // reaching beyond the end of the text fails
      {"=>", 0, 4},  {"=>", 2, 0},  // at the end of the text
      {"", 0, 0},
  };
  for (const auto& c : cases) {
    const punctuation_def* def = punctuation_match(lists, c.text, c.position);
    EXPECT_EQ(def == nullptr ? 0 : def->id, c.id) << c.text << " at " << c.position;
  }
  token_symbol_lists_free(lists);
}

TEST(TokenSymbols, KeywordNeedsSpaceEndOrPunctuationAfterIt) {
  rule_symbols set;
  struct {
    std::string_view text;
    std::size_t position;
    uint32_t id;
  } const cases[] = {
      {"$$attribute(", 0, 100},
      {"$$ATTRIBUTE(", 0, 100},  // any letter case
      {"$$Attribute ", 0, 100},
      {"$$attribute\t(", 0, 100},
      {"$$attribute\r\n", 0, 100},
      {"$$attribute", 0, 100},  // the end of the text
      {"$$attribute;", 0, 100},
      {"$$attribute[", 0, 100},
      {"$$attribute:", 0, 100},
      {"  $$attribute)", 2, 100},
      {"$$attributes(", 0, 0},  // a letter follows
      {"$$attribute1", 0, 0},   // a digit follows
      {"$$attribute.", 0, 0},
      {"$$attribute'x'", 0, 0},  // a quote follows
      {"$$attribute\"x\"", 0, 0},
      {"$$attribute/", 0, 0},
      {"$$attribute\xE9", 0, 0},  // a byte above 127 is not white space
      {"$$attribut", 0, 0},       // the text is shorter than the keyword
      {"x$$attribute(", 0, 0},
      {"$$create_board(", 0, 101},
      {"$$create_stackup(", 0, 107},
      {"$$define_physical_layer(", 0, 0},  // the tech file's keyword is none of this file's
  };
  for (const auto& c : cases) {
    EXPECT_EQ(keyword_id(set.lists, c.text, c.position), c.id) << c.text;
  }
}

TEST(TokenSymbols, KeywordFirstInOrderThatIsFollowedRightly) {
  token_symbol_lists lists;
  token_symbol_lists_init(lists);
  keyword_add(lists.keywords, 1, "$$at");
  keyword_add(lists.keywords, 2, "$$attribute");
  keyword_add(lists.keywords, 3, "$$AT");
  punctuation_add(lists.punctuation, 9, "(");
  EXPECT_EQ(keyword_id(lists, "$$attribute(", 0), 2u);  // "$$at" is followed by a letter
  EXPECT_EQ(keyword_id(lists, "$$AT(", 0), 1u);         // the first of two that match
  token_symbol_lists_free(lists);
}

TEST(TokenSymbols, KeywordsAndCommentsIgnoreTheCaseOfEveryCharacterTheFirstIncluded) {
  token_symbol_lists lists;
  token_symbol_lists_init(lists);
  keyword_add(lists.keywords, 1, "layer");
  keyword_add(lists.keywords, 2, "Via");
  punctuation_add(lists.punctuation, 9, "(");
  comment_def_add(lists.comments, 600, "rem", "MER");
  struct place {
    std::string_view text;
    std::size_t position;
    uint32_t keyword;
    uint32_t comment;
  };
  const place places[] = {
      {"LAYER ", 0, 1, 0}, {"layer(", 0, 1, 0}, {"lAYER", 0, 1, 0},  {"x Layer", 2, 1, 0}, {"vIA ", 0, 2, 0},
      {"VIA", 0, 2, 0},    {"player ", 0, 0, 0}, {"ayer ", 0, 0, 0}, {"laye", 0, 0, 0},    {"layer", 5, 0, 0},
      {"layer", 6, 0, 0},  {"", 0, 0, 0},        {"\xcc" "ayer ", 0, 0, 0}, {"Rem x", 0, 0, 600}, {"xrEM", 1, 0, 600},
      {"em x", 0, 0, 0},   {"rem", 3, 0, 0},     {"\xd2" "em", 0, 0, 0},
  };
  for (const place& at : places) {
    SCOPED_TRACE(std::string(at.text) + " at " + std::to_string(at.position));
    EXPECT_EQ(keyword_id(lists, at.text, at.position), at.keyword);
    const comment_def* comment = comment_start_match(lists, at.text, at.position);
    EXPECT_EQ(comment == nullptr ? 0 : comment->id, at.comment);
  }
  token_symbol_lists_free(lists);
}

TEST(TokenSymbols, CommentStartIgnoresCaseAndTakesTheFirstInOrder) {
  rule_symbols set;
  const comment_def* def = comment_start_match(set.lists, "//@ x", 0);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->id, 502u);
  EXPECT_EQ(comment_start_match(set.lists, "// x", 0)->id, 500u);
  EXPECT_EQ(comment_start_match(set.lists, "a /* x", 2)->id, 501u);
  EXPECT_EQ(comment_start_match(set.lists, "/", 0), nullptr);
  EXPECT_EQ(comment_start_match(set.lists, "/ /", 0), nullptr);

  token_symbol_lists reversed;
  token_symbol_lists_init(reversed);
  comment_def_add(reversed.comments, 500, "//", "\n");
  comment_def_add(reversed.comments, 502, "//@", "@//");
  comment_def_add(reversed.comments, 600, "rem", "MER");
  EXPECT_EQ(comment_start_match(reversed, "//@ x", 0)->id, 500u);  // the line form always wins
  const comment_def* rem = comment_start_match(reversed, "REM x", 0);
  ASSERT_NE(rem, nullptr);
  EXPECT_EQ(rem->id, 600u);
  EXPECT_TRUE(comment_end_match(*rem, "x mer", 2));
  EXPECT_FALSE(comment_end_match(*rem, "x me", 2));
  EXPECT_TRUE(comment_end_match(*reversed.comments.head, "x\n", 1));
  token_symbol_lists_free(reversed);
}

/// The first definition of the list that the match takes at the place, found by a walk of the
/// whole list: what the matches give, whatever they skip.
template <class T, class Takes>
uint32_t walked_id(const intrusive_list<T>& list, Takes takes) {
  for (const T* def = list.head; def != nullptr; def = def->next) {
    if (takes(*def)) return def->id;
  }
  return 0;
}

// The matches pass over a place whose character begins no definition of the list. Every byte
// in place of each definition's first character, of either case and none, gives what a walk of
// the whole list gives: the rule files' set, and one whose texts begin with letters of either
// case, a digit and a byte above 127.
TEST(TokenSymbols, EveryFirstCharacterMatchesAsAWalkOfTheListDoes) {
  rule_symbols rules;
  token_symbol_lists mixed;
  token_symbol_lists_init(mixed);
  keyword_add(mixed.keywords, 1, "layer");
  keyword_add(mixed.keywords, 2, "Via");
  keyword_add(mixed.keywords, 3, "7seg");
  keyword_add(mixed.keywords, 4, "\xe9t\xe9");
  punctuation_add(mixed.punctuation, 9, "(");
  punctuation_add(mixed.punctuation, 10, "a");
  punctuation_add(mixed.punctuation, 11, "\xff");
  comment_def_add(mixed.comments, 600, "rem", "MER");
  comment_def_add(mixed.comments, 601, "\x80!", "\n");
  for (const token_symbol_lists* lists : {&rules.lists, &mixed}) {
    std::vector<std::string> texts;
    for (const keyword_def* def = lists->keywords.head; def != nullptr; def = def->next) texts.push_back(def->text);
    for (const punctuation_def* def = lists->punctuation.head; def != nullptr; def = def->next) {
      texts.push_back(def->text);
    }
    for (const comment_def* def = lists->comments.head; def != nullptr; def = def->next) texts.push_back(def->start);
    ASSERT_GT(texts.size(), 8u);
    for (const std::string& text : texts) {
      for (int byte = 0; byte < 256; ++byte) {
        std::string place = "x" + text + " ";
        place[1] = static_cast<char>(byte);
        SCOPED_TRACE(text + " begun with byte " + std::to_string(byte));
        auto at_place = [&](std::string_view form) { return text_istarts_with(std::string_view(place).substr(1), form); };
        auto punctuation_at = [&](std::size_t at) {
          return walked_id(lists->punctuation, [&](const punctuation_def& def) {
            return !def.text.empty() && std::string_view(place).substr(at).starts_with(def.text);
          });
        };
        const punctuation_def* found_punctuation = punctuation_match(*lists, place, 1);
        EXPECT_EQ(found_punctuation == nullptr ? 0 : found_punctuation->id, punctuation_at(1));
        uint32_t keyword = walked_id(lists->keywords, [&](const keyword_def& def) {
          std::size_t after = 1 + def.text.size();
          return !def.text.empty() && at_place(def.text) &&
                 (after == place.size() || place[after] == ' ' || punctuation_at(after) != 0);
        });
        EXPECT_EQ(keyword_id(*lists, place, 1), keyword);
        uint32_t comment =
            walked_id(lists->comments, [&](const comment_def& def) { return !def.start.empty() && at_place(def.start); });
        const comment_def* found_comment = comment_start_match(*lists, place, 1);
        EXPECT_EQ(found_comment == nullptr ? 0 : found_comment->id, comment);
      }
    }
  }
  // Emptied lists begin nothing, and begin what is added to them again.
  token_symbol_lists_free(mixed);
  EXPECT_EQ(keyword_match(mixed, "layer ", 0), nullptr);
  EXPECT_EQ(comment_start_match(mixed, "rem", 0), nullptr);
  keyword_add(mixed.keywords, 5, "layer");
  EXPECT_EQ(keyword_id(mixed, "LAYER", 0), 5u);
  EXPECT_EQ(keyword_id(mixed, "Via", 0), 0u);
  token_symbol_lists_free(mixed);
}

TEST(TokenSymbols, CharacterTests) {
  rule_symbols set;
  const word_def& name = *set.lists.words.head;
  const word_def& single = *set.lists.words.head->next->next;
  const number_def& number = *set.lists.numbers.head;
  struct {
    char c;
    bool name_first, name_rest, single_first, number_first, number_rest;
  } const cases[] = {
      {'a', true, true, false, false, false},      {'Z', true, true, false, false, false},
      {'7', false, true, false, true, true},       {'$', true, true, false, false, false},
      {'.', false, true, false, true, true},       {'\'', false, false, true, false, false},
      {'-', false, false, false, true, true},      {'E', true, true, false, false, true},
      {'@', false, false, false, false, false},    {'\0', false, false, false, false, false},
      {'\xE9', false, false, false, false, false},  // above 127: neither letter nor digit
      {'\xB2', false, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.c)));
    EXPECT_EQ(word_def_first(name, c.c), c.name_first);
    EXPECT_EQ(word_def_rest(name, c.c), c.name_rest);
    EXPECT_EQ(word_def_first(single, c.c), c.single_first);
    EXPECT_EQ(number_def_first(number, c.c), c.number_first);
    EXPECT_EQ(number_def_rest(number, c.c), c.number_rest);
  }
  // Every byte passes as the form's fields say: digits and letters (of ASCII only) where asked,
  // and the characters of its sets, for every form of the rule files.
  auto passes = [](uint8_t digits, uint8_t alpha, std::string_view chars, char c) {
    return c != '\0' && ((digits != 0 && char_is_digit(c)) || (alpha != 0 && char_is_alpha(c)) ||
                         chars.find(c) != std::string_view::npos);
  };
  for (int byte = 0; byte < 256; ++byte) {
    char c = static_cast<char>(byte);
    SCOPED_TRACE(byte);
    for (const word_def* def = set.lists.words.head; def != nullptr; def = def->next) {
      EXPECT_EQ(word_def_first(*def, c), passes(def->first_digits, def->first_alpha, def->first_chars, c));
      EXPECT_EQ(word_def_rest(*def, c), passes(def->rest_digits, def->rest_alpha, def->rest_chars, c));
    }
    for (const number_def* def = set.lists.numbers.head; def != nullptr; def = def->next) {
      EXPECT_EQ(number_def_first(*def, c), passes(def->first_digits, 0, def->first_chars, c));
      EXPECT_EQ(number_def_rest(*def, c), passes(def->rest_digits, 0, def->rest_chars, c));
    }
  }
  // The NUL character never passes, even where a set was registered with one in it.
  token_symbol_lists odd;
  token_symbol_lists_init(odd);
  const word_def* with_nul =
      word_def_add(odd.words, 1, no, 0, no, no, std::string_view("x\0", 2), no, no, std::string_view("\0", 1));
  EXPECT_TRUE(word_def_first(*with_nul, 'x'));
  EXPECT_FALSE(word_def_first(*with_nul, '\0'));
  EXPECT_FALSE(word_def_rest(*with_nul, '\0'));
  token_symbol_lists_free(odd);
}

TEST(TokenSymbols, WordAndNumberScans) {
  rule_symbols set;
  const word_def& name = *set.lists.words.head;
  const word_def& flag = *set.lists.words.head->next;
  const number_def& number = *set.lists.numbers.head;
  struct {
    std::string_view text;
    std::size_t position;
    std::size_t name_length, switch_length, number_length;
  } const cases[] = {
      {"$$undefined_word(", 0, 16, 0, 0},
      {"top.layer_1$ x", 0, 12, 0, 0},
      {"_a", 0, 2, 0, 0},
      {"9abc", 0, 0, 0, 1},
      {"@opt$_1.x", 0, 0, 7, 0},
      {"@", 0, 0, 1, 0},
      {"1-2,", 0, 0, 0, 3},
      {"-", 0, 0, 0, 1},  // a lone sign is a number token
      {"-)", 0, 0, 0, 1},
      {"1.5E+3x", 0, 0, 0, 6},
      {".5e-2", 0, 0, 0, 5},
      {"e5", 0, 2, 0, 0},
      {"x 12", 2, 0, 0, 2},
      {"ab", 2, 0, 0, 0},  // at the end of the text
      {"\xE9t\xE9", 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(word_def_scan(name, c.text, c.position), c.name_length) << c.text;
    EXPECT_EQ(word_def_scan(flag, c.text, c.position), c.switch_length) << c.text;
    EXPECT_EQ(number_def_scan(number, c.text, c.position), c.number_length) << c.text;
  }
}
}  // namespace
