// Prints one table from a Google Benchmark JSON report: every benchmark with the median and the
// spread of its repetitions, then each budget of the budget file beside the figure it limits.
// The figures are the library's own aggregates of the repetitions (`_median`, `_stddev`; the run
// is made with --benchmark_report_aggregates_only); a benchmark run once reports its one run.
//
//   nappet_bench_table RESULTS.json BUDGETS.json
//
// The benchmarks are whatever the report holds, so new ones show up without a change here. A
// budget names its benchmark ("BM_X", or "BM_X*" for the worst of all that start so) and what it
// limits: "real_time", "cpu_time" or "counter:NAME". One whose benchmark is absent or failed
// reads "not measured". A budget may name a floor, the benchmark of the bare operation measured
// in the same run ("floor": "BM_Y", in the budget's measure unless "floor_measure" says
// otherwise): the table shows it and the ratio, and "ratio_limit" bounds that ratio as well.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// The keys of a run that are not user counters.
bool IsBuiltInKey(const std::string& _key) {
  static const std::vector<std::string> keys = {"name",
                                                "family_index",
                                                "per_family_instance_index",
                                                "run_name",
                                                "run_type",
                                                "repetitions",
                                                "repetition_index",
                                                "threads",
                                                "iterations",
                                                "real_time",
                                                "cpu_time",
                                                "time_unit",
                                                "aggregate_name",
                                                "aggregate_unit",
                                                "error_occurred",
                                                "error_message",
                                                "label",
                                                "bytes_per_second",
                                                "items_per_second",
                                                "big_o",
                                                "rms"};
  return std::find(keys.begin(), keys.end(), _key) != keys.end();
}

// "BM_X/iterations:10/manual_time/repeats:3" is "BM_X": the options the library writes into a
// name are not part of what the benchmark measures.
std::string BaseName(const std::string& _name) {
  std::string out;
  std::stringstream parts(_name);
  std::string part;
  while (std::getline(parts, part, '/')) {
    const bool option = part == "manual_time" || part == "real_time" || part.rfind("iterations:", 0) == 0 ||
                        part.rfind("repeats:", 0) == 0 || part.rfind("min_time:", 0) == 0 ||
                        part.rfind("min_warmup_time:", 0) == 0;
    if (option) continue;
    if (!out.empty()) out += '/';
    out += part;
  }
  return out;
}

double ToNanoseconds(double _value, const std::string& _unit) {
  if (_unit == "us") return _value * 1e3;
  if (_unit == "ms") return _value * 1e6;
  if (_unit == "s") return _value * 1e9;
  return _value;
}

std::optional<double> NanosecondsPer(const std::string& _unit) {
  if (_unit == "ns") return 1.0;
  if (_unit == "us") return 1e3;
  if (_unit == "ms") return 1e6;
  if (_unit == "s") return 1e9;
  return std::nullopt;
}

std::string FormatTime(double _ns) {
  char buffer[32];
  if (_ns < 1e3)
    std::snprintf(buffer, sizeof buffer, "%.1f ns", _ns);
  else if (_ns < 1e6)
    std::snprintf(buffer, sizeof buffer, "%.2f us", _ns / 1e3);
  else if (_ns < 1e9)
    std::snprintf(buffer, sizeof buffer, "%.2f ms", _ns / 1e6);
  else
    std::snprintf(buffer, sizeof buffer, "%.2f s", _ns / 1e9);
  return buffer;
}

std::string FormatNumber(double _value) {
  char buffer[32];
  if (std::fabs(_value) >= 100 || _value == std::floor(_value))
    std::snprintf(buffer, sizeof buffer, "%.0f", _value);
  else
    std::snprintf(buffer, sizeof buffer, "%.2f", _value);
  return buffer;
}

// One figure of a benchmark: the median of its repetitions and their standard deviation.
struct Figure {
  std::optional<double> median;
  std::optional<double> stddev;
};

// The standard deviation in percent of the median.
std::string Spread(const Figure& _f) {
  if (!_f.median || !_f.stddev || *_f.median == 0.0) return "-";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "+-%.1f%%", 100.0 * *_f.stddev / *_f.median);
  return buffer;
}

struct Entry {
  std::string name;
  Figure realNs;
  Figure cpuNs;
  std::map<std::string, Figure> counters;
  long long repetitions = 0;
  std::string error;
};

// Where a run's figures go: a median aggregate, a stddev aggregate, or a single run (the median
// of one). Other aggregates (mean, cv) are not shown.
std::optional<double> Figure::*Slot(const json& _run) {
  const std::string type = _run.value("run_type", std::string("iteration"));
  if (type == "iteration") return &Figure::median;
  const std::string aggregate = _run.value("aggregate_name", std::string());
  if (aggregate == "median") return &Figure::median;
  if (aggregate == "stddev") return &Figure::stddev;
  return nullptr;
}

// The benchmarks in the order the report first names them.
std::vector<Entry> Collect(const json& _report) {
  std::vector<Entry> entries;
  auto find = [&](const std::string& _name) -> Entry& {
    for (auto& e : entries) {
      if (e.name == _name) return e;
    }
    entries.push_back(Entry{.name = _name, .realNs = {}, .cpuNs = {}, .counters = {}, .repetitions = 0, .error = {}});
    return entries.back();
  };
  if (!_report.contains("benchmarks") || !_report["benchmarks"].is_array()) return entries;
  for (const json& run : _report["benchmarks"]) {
    if (!run.is_object()) continue;
    Entry& e = find(BaseName(run.value("run_name", run.value("name", std::string("?")))));
    if (run.value("error_occurred", false)) {
      e.error = run.value("error_message", std::string("failed"));
      continue;
    }
    const auto slot = Slot(run);
    if (!slot) continue;
    const bool aggregate = run.value("run_type", std::string("iteration")) == "aggregate";
    // The percentage aggregates (cv) are not in the time unit.
    if (aggregate && run.value("aggregate_unit", std::string("time")) != "time") continue;
    e.repetitions = aggregate ? run.value("repetitions", 0LL) : 1;
    const std::string unit = run.value("time_unit", std::string("ns"));
    if (run.contains("real_time") && run["real_time"].is_number())
      e.realNs.*slot = ToNanoseconds(run["real_time"].get<double>(), unit);
    if (run.contains("cpu_time") && run["cpu_time"].is_number())
      e.cpuNs.*slot = ToNanoseconds(run["cpu_time"].get<double>(), unit);
    for (const auto& [key, value] : run.items()) {
      if (!IsBuiltInKey(key) && value.is_number()) e.counters[key].*slot = value.get<double>();
    }
  }
  return entries;
}

// The library writes a value it cannot compute (the spread of a counter that is 0 in every
// repetition) as a bare NaN or inf, which JSON does not have; such values become null.
std::string WithoutNonFiniteNumbers(const std::string& _text) {
  static const std::regex nonFinite(R"((:\s*)-?(NaN|nan|inf|Infinity)\b)");
  return std::regex_replace(_text, nonFinite, "$1null");
}

std::string Pad(const std::string& _text, size_t _width) {
  return _text.size() >= _width ? _text : _text + std::string(_width - _text.size(), ' ');
}

struct Measured {
  std::optional<double> value;  // in the budget's unit
  std::string source;           // the benchmark it came from, or why there is none
};

Measured Measure(const std::vector<Entry>& _entries, const json& _budget) {
  const std::string pattern = _budget.value("benchmark", std::string());
  const std::string what = _budget.value("measure", std::string("real_time"));
  const std::string unit = _budget.value("unit", std::string("ns"));
  const bool prefix = !pattern.empty() && pattern.back() == '*';
  const std::string stem = prefix ? pattern.substr(0, pattern.size() - 1) : pattern;
  Measured out;
  std::string failed;
  for (const Entry& e : _entries) {
    if (prefix ? e.name.rfind(stem, 0) != 0 : e.name != stem) continue;
    if (!e.error.empty()) {
      failed = e.name + ": " + e.error;
      continue;
    }
    std::optional<double> v;
    if (what == "real_time" || what == "cpu_time") {
      const Figure& figure = what == "real_time" ? e.realNs : e.cpuNs;
      const auto per = NanosecondsPer(unit);
      if (figure.median && per) v = *figure.median / *per;
    } else if (what.rfind("counter:", 0) == 0) {
      const auto it = e.counters.find(what.substr(8));
      if (it != e.counters.end()) v = it->second.median;
    }
    if (v && (!out.value || *v > *out.value)) {
      out.value = v;
      out.source = e.name;
    }
  }
  if (!out.value) out.source = failed.empty() ? "not measured" : "not measured (" + failed + ")";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: nappet_bench_table RESULTS.json BUDGETS.json\n";
    return 2;
  }
  json report;
  json budgets;
  try {
    std::ifstream results(argv[1]);
    if (!results) throw std::runtime_error(std::string("cannot read ") + argv[1]);
    report = json::parse(WithoutNonFiniteNumbers(std::string(std::istreambuf_iterator<char>(results), {})));
    std::ifstream limits(argv[2]);
    if (!limits) throw std::runtime_error(std::string("cannot read ") + argv[2]);
    budgets = json::parse(limits);
  } catch (const std::exception& _e) {
    std::cerr << "nappet_bench_table: " << _e.what() << "\n";
    return 1;
  }
  const std::vector<Entry> entries = Collect(report);

  size_t width = 40;
  for (const Entry& e : entries) width = std::max(width, e.name.size() + 2);
  std::cout << Pad("benchmark", width) << Pad("median", 13) << Pad("spread", 10) << Pad("cpu median", 13) << Pad("reps", 6)
            << "counters (median)\n";
  std::cout << std::string(width + 13 + 10 + 13 + 6 + 20, '-') << "\n";
  for (const Entry& e : entries) {
    std::cout << Pad(e.name, width);
    if (!e.error.empty() && !e.realNs.median) {
      std::cout << "not measured: " << e.error << "\n";
      continue;
    }
    std::cout << Pad(e.realNs.median ? FormatTime(*e.realNs.median) : "-", 13) << Pad(Spread(e.realNs), 10)
              << Pad(e.cpuNs.median ? FormatTime(*e.cpuNs.median) : "-", 13) << Pad(std::to_string(e.repetitions), 6);
    std::string counters;
    for (const auto& [key, figure] : e.counters) {
      if (!figure.median) continue;
      if (!counters.empty()) counters += "  ";
      counters += key + "=" + FormatNumber(*figure.median) + " " + Spread(figure);
    }
    std::cout << counters << "\n";
  }

  std::cout << "\n" << Pad("budget", 62) << Pad("limit", 14) << Pad("measured", 14) << "verdict\n";
  std::cout << std::string(62 + 14 + 14 + 30, '-') << "\n";
  int missed = 0;
  for (const json& b : budgets.is_array() ? budgets : json::array()) {
    const std::string unit = b.value("unit", std::string());
    const double limit = b.value("limit", 0.0);
    const Measured m = Measure(entries, b);
    std::cout << Pad(b.value("budget", std::string("?")), 62) << Pad("< " + FormatNumber(limit) + " " + unit, 14);
    if (!m.value) {
      std::cout << Pad("-", 14) << m.source << "\n";
      continue;
    }
    bool ok = *m.value < limit;
    std::string verdict = ok ? "ok" : "MISSED by " + FormatNumber(100.0 * (*m.value - limit) / limit) + "%";
    std::string floorText;
    if (b.contains("floor")) {
      json floorBudget = b;
      floorBudget["benchmark"] = b.value("floor", std::string());
      floorBudget["measure"] = b.value("floor_measure", b.value("measure", std::string("real_time")));
      const Measured f = Measure(entries, floorBudget);
      if (f.value && *f.value > 0.0) {
        const double ratio = *m.value / *f.value;
        floorText = "; floor " + FormatNumber(*f.value) + " " + unit + " (" + f.source + "), x" + FormatNumber(ratio);
        if (b.contains("ratio_limit")) {
          const double ratioLimit = b.value("ratio_limit", 0.0);
          floorText += " of at most x" + FormatNumber(ratioLimit);
          if (ratio >= ratioLimit) {
            if (ok) verdict = "MISSED (ratio)";
            ok = false;
          }
        }
      } else {
        floorText = "; floor " + f.source;
      }
    }
    if (!ok) ++missed;
    std::cout << Pad(FormatNumber(*m.value) + " " + unit, 14) << verdict << "  (" << m.source << floorText << ")\n";
  }
  std::cout << "\n" << missed << " budget(s) missed\n";
  return 0;
}
