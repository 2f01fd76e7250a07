// Installing (or bringing up to date) and removing a service of a student's PC: the agent's and
// the screen server's launcher. A program that someone besides administrators may change is
// refused, and the service is started again after a failure.
#pragma once

#include <iosfwd>
#include <string>

struct ServiceDefinition {
    const char* program; // the prefix of every message: "cluma-agent"
    const char* what;    // what to install under Program Files: "the agent"
    const char* name;    // the service's name
    const char* displayName;
    const char* description;
    const char* account;     // nullptr: LocalSystem
    std::string removedNote; // said after "removed the service NAME."
};

// The sentence for a refusal that only an administrator gets past.
void ExplainNoRights(const ServiceDefinition& service, const char* action, std::ostream& err);

// Installs the service to run this program with "service run" and then runArguments (words
// already quoted for the command line, each after a space), or brings an installed one up to
// date; it is started again after a failure. False after saying why on err.
bool InstallService(const ServiceDefinition& service, bool& updated, std::ostream& err,
                    const std::string& runArguments = std::string());
// Stops and removes the service; returns the process exit code.
int RemoveService(const ServiceDefinition& service, std::ostream& out, std::ostream& err);
