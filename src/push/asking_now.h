// The PCs whose push request the presenter is being asked about at this moment: the console's
// wall marks them until the presenter answers. Kept for the whole process, as the registry is.
#pragma once

#include <string>
#include <vector>

void BeginAsking(const std::string& address);
void EndAsking(const std::string& address);
std::vector<std::string> AskingNow();
