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
  // TAGS to try instead of every registry locale not available and the log's own first choices
  std::string candidates;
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

// Returns the form a candidate is tried in: its registry form, or for a tag the registry lacks
// its languageRegionForm (es-419 as es_419, sr-Latn-RS as sr_RS). Throws InputError for
// anything else.
std::string candidateForm(const std::string& tag);

// Whether the entity has `tag`: `available` holds the forms its tags are matched on, a site's
// own tag in its spelling, which a candidate's form matches after folding.
bool isAvailable(const std::string& tag, const std::set<std::string>& available);

// Returns the tags to try: the --candidates list (candidateForm), or every registry locale and
// then the log's own first choices `fromLog`; each once, and tags the entity already has
// (isAvailable) left out. Throws InputError for a bad candidate.
std::vector<std::string> reportCandidates(const ReportOptions& options,
                                          const std::set<std::string>& available,
                                          const std::vector<std::string>& fromLog);

// Returns the log's first choices to try without --candidates (logFirstChoices of the named
// inputs): tags the registry lacks and the entity does not have, at most kLogCandidates.
std::vector<std::string> logCandidates(const ReportOptions& options, const InputSource& source,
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
