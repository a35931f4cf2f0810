// Commands whose areas are not built yet. Each area removes its lines here when it
// brings the real handler (keep the blank lines between them: they keep merges apart).
#include "UMain.h"
