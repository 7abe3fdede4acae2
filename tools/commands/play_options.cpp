/*
 * Walks the arguments once from left to right, offering them to the platform's parser before
 * play's own options, until "--" hands the rest over unread as the program's arguments.
 */
#include "tools/commands/play_options.h"

#include "text/escaped.h"
#include "tools/commands/view_options.h"

namespace qvn::tool {

PlayOptions ParsePlayOptions(const Args& args) {
  PlayOptions o;
  OptionsSeen seen;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // OptionValue moves i onto the value it returns, so the loop's ++i then steps past it and
    // never takes the value for an option.
    auto value = [&](std::string& into) { into = OptionValue(args, i); };
    bool platformOption = false;
    try {
      platformOption = TakePlatformOption(args, i, o.platform);
    } catch (const OptionError& e) {
      throw UsageError{e.message};
    }
    if (platformOption) continue;
    if (a == "--") {
      o.programArgs.assign(args.begin() + static_cast<long>(i) + 1, args.end());
      break;
    }
    // Platform options have already gone on to the next argument here, so only play's own are
    // noted.
    if (a == "--headless" || a == "--demo" || a == "--record" || a == "--dump" || a == "--trace" ||
        a == "--start")
      seen.Note(a);
    if (a == "--headless") o.headless = true;
    else if (a == "--demo") value(o.demo);
    else if (a == "--record") value(o.record);
    else if (a == "--dump") value(o.dump);
    else if (a == "--trace") value(o.trace);
    else if (a == "--start") o.start = ParsePose(OptionValue(args, i), "--start");
    else throw UsageError{"unknown option " + Quoted(a)};
  }
  return o;
}

}  // namespace qvn::tool
