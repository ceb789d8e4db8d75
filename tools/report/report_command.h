// `quorvel report`: reads request logs and prints the report in the format asked for.
#ifndef QUORVEL_TOOLS_REPORT_COMMAND_H
#define QUORVEL_TOOLS_REPORT_COMMAND_H

#include <cstddef>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "cli/entity.h"
#include "cli/streams.h"
#include "report/report.h"
#include "report/report_render.h"
#include "report/request_tally.h"

namespace quorvel_tool {

enum class ProgressMode { kAuto, kOn, kOff };

struct ReportOptions {
  std::vector<std::string> inputs;  // paths, "-" for standard input; none reads standard input
  std::string format = "text";      // text, json, csv or html
  std::size_t top = 10;
  std::string candidates;  // TAGS to try instead of every registry locale not available
  bool hasCandidates = false;
  bool strict = false;
  ProgressMode progress = ProgressMode::kAuto;
  LogFormatOptions log;  // how each line is read (--input-format, --field, --time-field)
  std::string by;        // "day", "week" or "month" (--by); empty for no periods
};

// The report's command line: the entity, the options and the two progress flags.
struct ReportCommand {
  EntityOptions entity;
  ReportOptions options;
  bool progress = false;
  bool noProgress = false;
  std::string inputFormat = "plain";
  bool fieldGiven = false;
};

// The formats `--format` accepts.
extern const std::vector<std::string> kReportFormats;
// The periods `--by` accepts.
extern const std::vector<std::string> kReportPeriods;

// Returns every registered locale, in key order.
std::vector<std::string> registryLocales();

// Returns the tags to try: the --candidates list in registry form, or every registry locale;
// tags the entity already has (`available`: the forms its tags are matched on) are left out.
// Throws InputError for a candidate without registry form.
std::vector<std::string> reportCandidates(const ReportOptions& options,
                                          const std::set<std::string>& available);

// Throws InputError naming every named input that cannot be opened, before any is read.
void checkInputsOpen(const std::vector<std::string>& inputs, const InputSource& source);

// Returns the line for the error stream when most lines read were refused, naming what they
// look like and the --input-format that would read them; empty otherwise.
std::string refusedLinesHint(const RequestTally& tally, InputFormat format);

// Reads the inputs, builds the report and writes it to the output; the progress line and the
// hint on refused lines go to the error stream. Returns the exit status: 1 when every line
// read was refused.
int runReport(const ReportOptions& options, const ReportSubject& subject,
              const std::set<std::string>& available, const quorvel::Entity& entity,
              const Streams& streams);

// Runs the report the command line asked for: the report on the output, then the entity's
// warnings on the error stream (so that a report that fails prints its error alone). Returns
// the exit status.
int runReportCommand(ReportCommand command, const Streams& streams);

}  // namespace quorvel_tool

#endif  // QUORVEL_TOOLS_REPORT_COMMAND_H
