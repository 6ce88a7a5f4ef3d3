#include "frontend/program_driver.h"

int main() { ProgramDriver::Run(); }
