// The calls a stand-in's "fail <call> <0|1>" commands make fail, named as the commands name them.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace standin {

template <typename TCall>
class CInjectedFailures
{
public:
    struct Name
    {
        const char* name;
        TCall call;
    };

    // names is the stand-in's table of its calls' command names; it outlives this object.
    template <size_t N>
    explicit CInjectedFailures(const Name (&names)[N]) : m_names(names), m_count(N)
    {}

    bool Fails(TCall call) const
    {
        auto found = m_on.find(call);
        return found != m_on.end() && found->second;
    }

    void Clear() { m_on.clear(); }

    // Takes the words of a "fail <name> <0|1>" line; FALSE for any other line, which changes nothing.
    bool Run(const std::vector<std::string>& words)
    {
        if (words.size() != 3 || words[0] != "fail" || (words[2] != "0" && words[2] != "1"))
            return false;
        for (size_t i = 0; i < m_count; ++i) {
            if (words[1] == m_names[i].name) {
                m_on[m_names[i].call] = words[2] == "1";
                return true;
            }
        }
        return false;
    }

    // Appends "fail <name> 1" for each failing call, in the order of the names.
    void AddStateLines(std::vector<std::string>* lines) const
    {
        for (size_t i = 0; i < m_count; ++i) {
            if (Fails(m_names[i].call))
                lines->push_back(std::string("fail ") + m_names[i].name + " 1");
        }
    }

private:
    const Name* m_names;
    size_t m_count;
    std::map<TCall, bool> m_on;
};

}  // namespace standin
