// Lines per second rendered by the template formatter for an order mail: a
// few header lines, 50 item lines that each compute quantity times price,
// totals and one amount in words. Beside it, the same number of lines of
// plain text: the ratio of the two shows what the fields cost.
// BM_ManyVariables renders a mail of n variables, each shown once by its own
// field (ten fields a line), for n = 1,000, 10,000 and 100,000: the time per
// variable should stay flat (the fitted complexity is printed).
// Every figure printed is also recorded (bench/results.h).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "bench/results.h"
#include "shop/template/render.h"

namespace {

constexpr char kBench[] = "template";
constexpr int kItems = 50;
constexpr std::size_t kNoBound = std::numeric_limits<std::size_t>::max();

class CountingSink final : public shop::LineSink {
 public:
  void put_line(std::string_view line) override {
    ++lines;
    bytes += line.size();
  }
  long lines = 0;
  std::size_t bytes = 0;
};

// The page sends a number twice: as text to show, and with "&" to compute.
void add_number(shop::VarList& variables, const std::string& name, const std::string& value) {
  shop::var_add(variables, name, value);
  shop::var_add(variables, "&" + name, value);
}

struct OrderMail {
  std::string text;
  shop::VarList variables;
};

OrderMail order_mail() {
  OrderMail mail;
  shop::var_add(mail.variables, "order", "1042");
  shop::var_add(mail.variables, "name", "Anna Petrova");
  add_number(mail.variables, "shipping", "350");
  std::string& t = mail.text;
  t += "Order [order] for [name]\n\n";
  t += "Item                             Qty      Price        Sum\n";
  double subtotal = 0;
  for (int i = 0; i < kItems; ++i) {
    std::string n = std::to_string(i);
    shop::var_add(mail.variables, "title" + n, "Item number " + n);
    add_number(mail.variables, "qty" + n, std::to_string(i % 7 + 1));
    add_number(mail.variables, "price" + n, std::to_string(i * 13 % 500) + ".25");
    subtotal += (i % 7 + 1) * (i * 13 % 500 + 0.25);
    t += "[%30l|title" + n + "] [%4r|qty" + n + "] x [%8r|price" + n + "] = [%10r|qty" + n + "*price" + n + "]\n";
  }
  add_number(mail.variables, "subtotal", std::to_string(subtotal));
  t += "\nSubtotal: [%10r|subtotal]  Shipping: [%8r|shipping]  Tax: [%8r|subtotal*0.2]\n";
  t += "Total: [%12r|subtotal*1.2+shipping]\n";
  t += "In words: {subtotal*1.2+shipping}\n";
  return mail;
}

std::string plain_text_like(const std::string& text) {
  std::string plain = text;
  for (char& c : plain) {
    if (c == '[' || c == ']' || c == '{' || c == '}') c = '.';
  }
  return plain;
}

using Stream = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

Stream source_of(const std::string& text) {
  Stream stream(std::tmpfile(), &std::fclose);
  std::fwrite(text.data(), 1, text.size(), stream.get());
  return stream;
}

void render_repeatedly(benchmark::State& state, const std::string& text, const shop::VarList& variables) {
  Stream source = source_of(text);
  CountingSink sink;
  for (auto _ : state) {
    std::rewind(source.get());
    shop::render_template(source.get(), sink, variables, kNoBound);
  }
  benchmark::DoNotOptimize(sink.bytes);
  state.counters["lines"] = benchmark::Counter(static_cast<double>(sink.lines), benchmark::Counter::kIsRate);
}

void BM_OrderMail(benchmark::State& state) {
  OrderMail mail = order_mail();
  render_repeatedly(state, mail.text, mail.variables);
}

void BM_PlainLines(benchmark::State& state) {
  OrderMail mail = order_mail();
  render_repeatedly(state, plain_text_like(mail.text), mail.variables);
}

void BM_ManyVariables(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  shop::VarList variables;
  std::string text;
  for (int i = 0; i < count; ++i) {
    const std::string name = "field" + std::to_string(i * 7919 % count);
    shop::var_add(variables, name, "value " + name);
    text += "[%16r|" + name + "]" + (i % 10 == 9 ? "\n" : " ");
  }
  render_repeatedly(state, text, variables);
  state.SetComplexityN(count);
}

BENCHMARK(BM_OrderMail);
BENCHMARK(BM_PlainLines);
BENCHMARK(BM_ManyVariables)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

// The library's names of the fitted complexities, as the console shows them.
const char* complexity_name(benchmark::BigO complexity) {
  switch (complexity) {
    case benchmark::oN:
      return "N";
    case benchmark::oNSquared:
      return "N^2";
    case benchmark::oNCubed:
      return "N^3";
    case benchmark::oLogN:
      return "lgN";
    case benchmark::oNLogN:
      return "NlgN";
    case benchmark::o1:
      return "(1)";
    default:
      return "f(N)";
  }
}

// Prints what the console reporter prints and records each run's real time
// in its unit (the fitted complexity's coefficient per its function of N,
// its RMS error in per cent) and its counters.
class RecordingReporter final : public benchmark::ConsoleReporter {
 public:
  RecordingReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) record(run);
  }

 private:
  static std::string unit_of(const Run& run) {
    if (run.report_rms) return "%";
    std::string unit = benchmark::GetTimeUnitString(run.time_unit);
    if (run.report_big_o) unit.append("/").append(complexity_name(run.complexity));
    return unit;
  }

  static void record(const Run& run) {
    if (run.error_occurred) return;
    const std::string name = run.benchmark_name();
    const double value = run.GetAdjustedRealTime() * (run.report_rms ? 100 : 1);
    record_result(kBench, name + " real time", value, unit_of(run).c_str());
    for (const auto& [counter, counted] : run.counters)
      record_result(kBench, name + " " + counter, counted.value,
                    (counted.flags & benchmark::Counter::kIsRate) != 0 ? (counter + "/s").c_str() : counter.c_str());
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
