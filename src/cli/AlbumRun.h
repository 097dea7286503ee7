// The Album View's run for the command line, shared by album and build.
#pragma once

#include <string>

#include "cli/Cli.h"
#include "core/settings/Settings.h"

namespace orv::cli {

// Makes the site the settings describe (photosDir into outputDir), printing what it does; the
// exit status. `command` names the subcommand in messages.
int RunAlbum(const GallerySettings& settings, CliContext& context, const std::string& command,
             int jobs, bool open);

}  // namespace orv::cli
