// A user of the fault windows who answers ignore to every question, and counts the questions.
#pragma once

inline int faults_asked = 0;

inline int ignore_fault(int, int, int, int)
{
    ++faults_asked;
    return 0;
}
