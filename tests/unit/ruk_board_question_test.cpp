/*
 * The board question, driven without a terminal: each row is what the
 * operator types (fed line by line through the ask sink) and either the
 * revision chosen or a refusal with its last line of output. Rows run
 * against a three-row list with no refusal text (as the package update
 * asks) and against one with a "none" line and a refusal text (as the VPD
 * conversion asks).
 */
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include "ruklib.h"
#include "ruk_board_question.h"

using namespace ruk_internal;

static constexpr board_choice g_three[] = {
	{"1 - one", 1, 2},
	{"2 - two", 2, 0},
	{"3 - three", 3, 2},
};
static constexpr board_question g_silent = {g_three, 3, nullptr, nullptr};
static constexpr board_question g_told = {g_three, 3, "0 - none", "No such board"};

/* The question's output and result for input text of len bytes. */
struct asked {
	int result;
	int major;
	int minor;
	std::string out;
};

/*
 * The operator's side: input given out one line per call, the question
 * and the library's messages to standard output collected in out.
 */
struct operator_side {
	std::string input;
	size_t at;
	std::string out;
	bool read_failed;
};

static long typed_line(void *ctx, const char *question, char *answer, size_t size)
{
	operator_side *o = static_cast<operator_side *>(ctx);
	o->out += question;
	if (o->read_failed || o->at >= o->input.size())
		return -1;
	size_t nl = o->input.find('\n', o->at);
	size_t end = nl == std::string::npos ? o->input.size() : nl;
	size_t len = end - o->at;
	size_t kept = len < size - 1 ? len : size - 1;
	memcpy(answer, o->input.data() + o->at, kept);
	answer[kept] = '\0';
	o->at = nl == std::string::npos ? end : nl + 1;
	return static_cast<long>(len);
}

static void said(void *ctx, int stream, const char *text)
{
	operator_side *o = static_cast<operator_side *>(ctx);
	if (stream == RUK_LOG_OUT)
		o->out += text;
	else
		ADD_FAILURE() << "the question said on stream " << stream << ": " << text;
}

/* Sinks set for one question, the defaults again on every return path. */
struct sinks_guard {
	explicit sinks_guard(operator_side *o)
	{
		ruk_set_log_fn(said, o);
		ruk_set_ask_fn(typed_line, o);
	}
	sinks_guard(const sinks_guard &) = delete;
	sinks_guard &operator=(const sinks_guard &) = delete;
	~sinks_guard()
	{
		ruk_set_log_fn(nullptr, nullptr);
		ruk_set_ask_fn(nullptr, nullptr);
	}
};

static asked ask(const board_question &q, const char *input, size_t len, bool read_failed = false)
{
	asked a{0, -1, -1, {}};
	operator_side o{std::string(input, len), 0, {}, read_failed};
	{
		sinks_guard sinks(&o);
		a.result = ask_board(&q, &a.major, &a.minor);
	}
	a.out = o.out;
	return a;
}

static asked ask(const board_question &q, const std::string &input)
{
	return ask(q, input.data(), input.size());
}

/* The last line written, without its newline. */
static std::string last_line(const std::string &out)
{
	std::string s = out;
	if (!s.empty() && s.back() == '\n')
		s.pop_back();
	size_t nl = s.rfind('\n');
	return nl == std::string::npos ? s : s.substr(nl + 1);
}

TEST(BoardQuestion, ListsTheChoicesThenAsks)
{
	EXPECT_EQ(ask(g_silent, "1\n").out,
		  "\nPlease select the RUK board from the above list: \n1 - one\n2 - two\n"
		  "3 - three\nBoard: \n");
	EXPECT_EQ(ask(g_told, "1\n").out,
		  "\nPlease select the RUK board from the above list: \n1 - one\n2 - two\n"
		  "3 - three\n0 - none\nBoard: \n");
}

struct chosen_row {
	std::string input;
	int major;
	int minor;
};

static const chosen_row g_chosen[] = {
	{"1\n", 1, 2},
	{"2\n", 2, 0},
	{"3\n", 3, 2},
	{"3", 3, 2},             /* no newline before the end */
	{"  3 \t\n", 3, 2},      /* blanks around the number */
	{"\n\n \n3\n", 3, 2},    /* blank lines before it */
	{"03\n", 3, 2},
	{"3\r\n", 3, 2},
	{"2\n3\n", 2, 0},        /* only the first answer counts */
};

TEST(BoardQuestion, AWholeNumberOfTheListPicksItsRow)
{
	for (const board_question *q : {&g_silent, &g_told}) {
		for (const chosen_row &r : g_chosen) {
			asked a = ask(*q, r.input);
			EXPECT_EQ(a.result, 0) << r.input;
			EXPECT_EQ(a.major, r.major) << r.input;
			EXPECT_EQ(a.minor, r.minor) << r.input;
			EXPECT_EQ(last_line(a.out), "Board: ") << r.input;
		}
	}
}

struct refused_row {
	std::string input;
	std::string silent_last;  /* last line with no refusal text */
	std::string told_last;    /* with one */
};

static const std::string g_long(200, '3');

static const refused_row g_refused[] = {
	/* Not a whole number: named, whatever the list. */
	{"3x\n", "Not a board number: 3x", "Not a board number: 3x"},
	{"x\n", "Not a board number: x", "Not a board number: x"},
	{"3 4\n", "Not a board number: 3 4", "Not a board number: 3 4"},
	{"+3\n", "Not a board number: +3", "Not a board number: +3"},
	{"-1\n", "Not a board number: -1", "Not a board number: -1"},
	{"3.0\n", "Not a board number: 3.0", "Not a board number: 3.0"},
	{"0x3\n", "Not a board number: 0x3", "Not a board number: 0x3"},
	{std::string("3\0x\n", 4), "Not a board number: 3\\000x", "Not a board number: 3\\000x"},
	{g_long + "\n", "Not a board number: " + std::string(80, '3') + "...",
	 "Not a board number: " + std::string(80, '3') + "..."},
	/* Longer than the library's line buffer: still cut to the same start. */
	{std::string(5000, '3') + "\n", "Not a board number: " + std::string(80, '3') + "...",
	 "Not a board number: " + std::string(80, '3') + "..."},
	/* A number outside the list, however large: the list's refusal. */
	{"0\n", "Board: ", "No such board"},
	{"4\n", "Board: ", "No such board"},
	{"4294967299\n", "Board: ", "No such board"},    /* 2^32 + 3 is not 3 */
	{"18446744073709551619\n", "Board: ", "No such board"},  /* past 64 bits */
	/* No answer at all. */
	{"", "Board: ", "No such board"},
	{"\n\n   \n", "Board: ", "No such board"},
};

TEST(BoardQuestion, AnythingElsePicksNothing)
{
	for (const refused_row &r : g_refused) {
		asked s = ask(g_silent, r.input);
		EXPECT_EQ(s.result, -1) << r.input;
		EXPECT_EQ(s.major, -1) << r.input;
		EXPECT_EQ(last_line(s.out), r.silent_last) << r.input;
		asked t = ask(g_told, r.input);
		EXPECT_EQ(t.result, -1) << r.input;
		EXPECT_EQ(t.major, -1) << r.input;
		EXPECT_EQ(last_line(t.out), r.told_last) << r.input;
	}
}

/* A read that fails is no answer, not a question asked again. */
TEST(BoardQuestion, AnUnreadableInputPicksNothing)
{
	asked a = ask(g_told, "3\n", 2, true);
	EXPECT_EQ(a.result, -1);
	EXPECT_EQ(last_line(a.out), "No such board");
	EXPECT_EQ(a.major, -1);
	EXPECT_EQ(a.out.find("Board: "), a.out.rfind("Board: "));
}
