// mola-cli's word on a failed backup of a transfer (files/backups.h): a
// backup that cannot be written fails nothing, and is said on stderr once
// the transfer is over.
#pragma once

void cli_backup_report();
