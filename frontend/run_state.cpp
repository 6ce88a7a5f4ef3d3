#include "frontend/run_state.h"

RunStateRecord RunState;
