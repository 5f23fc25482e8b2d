// TModelMaker: random models full of blocked transactions of every kind, for the comparison of the
// two scan modes and for the bench's measure of them.
#pragma once

#include <random>
#include <string>

/// Random models with many blocked transactions of every kind.
class TModelMaker {
public:
    explicit TModelMaker(unsigned seed) : random_(seed) {}

    std::string Make()
    {
        text_.clear();
        Line("DOCA STORAGE " + Num(1, 3));
        Line("DOCB STORAGE " + Num(1, 2));
        Line(" SIMULATE");
        Segment(0);   // one line of work that always gets done
        const int segments = Pick(2, 5);
        for (int i = 0; i < segments; ++i)
            Segment(Pick(0, 15));
        // a facility that a GATE or a TEST names must be seized somewhere to assemble; this line of
        // work draws nothing from the random stream, so the other models stay as they were
        for (const std::string f : {"MACA", "MACB"})
            if (text_.find(f) != std::string::npos && text_.find("SEIZE " + f + "\r\n") == std::string::npos) {
                Line(" GENERATE 40,10");
                Line(" SEIZE " + f);
                Line(" ADVANCE 3,2");
                Line(" RELEASE " + f);
                Line(" TERMINATE 0");
            }
        // the savevalues that the computed operands read start inside their tables
        Line(" INITIAL X$WHO," + Num(1, 2));
        Line(" INITIAL X$LEVEL," + Num(0, 3));
        Line(" START " + Num(20, 120));
        switch (Pick(0, 4)) {
        case 0: Line(" RESET"); break;
        case 1: Line(" CLEAR"); break;
        case 2: Line("DOCB STORAGE " + Num(1, 4)); break;
        default: break;
        }
        if (Pick(0, 1))
            Line(" START " + Num(20, 120));
        Line(" END");
        return text_;
    }

private:
    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
    std::string Num(int lo, int hi) { return std::to_string(Pick(lo, hi)); }
    void Line(const std::string& line) { text_ += line + "\r\n"; }
    std::string Label()
    {
        std::string name = "L";
        for (int n = labels_++; n > 0 || name.size() < 3; n /= 26)
            name += static_cast<char>('A' + n % 26);
        return name;
    }
    std::string Facility() { return Pick(0, 2) ? "MACA" : "MACB"; }
    std::string Storage() { return Pick(0, 2) ? "DOCA" : "DOCB"; }
    std::string Hold() { return " ADVANCE " + Num(2, 12) + "," + Num(0, 2); }

    void Generate(int priority)
    {
        const int mean = Pick(4, 30);
        std::string line = " GENERATE " + std::to_string(mean) + "," + Num(0, mean - 1);
        if (priority > 0)
            line += ",,," + std::to_string(priority);
        Line(line);
    }

    void QueueAt(const std::string& facility)
    {
        Line(" QUEUE LINE");
        Line(" SEIZE " + facility);
        Line(" DEPART LINE");
        Line(Hold());
        Line(" RELEASE " + facility);
    }

    void Segment(int kind)
    {
        Generate(kind == 7 ? 4 : Pick(0, 2) == 0 ? Pick(1, 3) : 0);
        const std::string f = Facility(), s = Storage();
        switch (kind) {
        case 0:   // a queue at a facility
            QueueAt(f);
            break;
        case 1:   // a storage
            Line(" ENTER " + s);
            Line(Hold());
            Line(" LEAVE " + s);
            break;
        case 2: {   // a facility or storage named by a parameter: one number, or a savevalue's that a timer changes
            const int use = Pick(0, 3);
            const bool shifting = Pick(0, 1);
            Line(" ASSIGN 1," + (shifting ? std::string("X$WHO") : Num(1, use < 2 ? 3 : 2)));
            if (use == 1)
                Line(" GATE NU *1");
            if (use == 3)
                Line(" GATE SNF *1");
            Line(use < 2 ? " SEIZE *1" : " ENTER *1");
            Line(Hold());
            Line(use < 2 ? " RELEASE *1" : " LEAVE *1");
            if (shifting) {
                Line(" TERMINATE 1");
                Generate(0);
                Line(" SAVEVALUE WHO," + Num(1, 2));
            }
            break;
        }
        case 3: {   // TEST without an exit waits until its relation holds
            const char* tests[] = {" TEST L Q$LINE,", " TEST LE S$DOCA,", " TEST E F$MACA,", " TEST G RN1,",
                                   " TEST GE N2,"};
            const int t = Pick(0, 4);
            Line(std::string(tests[t]) + (t == 3 ? Num(300, 900) : t == 4 ? Num(0, 20) : Num(0, 2)));
            Line(" LOGIC I " + Num(1, 2));
            break;
        }
        case 4: {   // GATE without an exit waits until its condition holds
            const char* gates[] = {" GATE NU ", " GATE U ", " GATE SNF ", " GATE SE ", " GATE LS "};
            const int g = Pick(0, 4);
            Line(gates[g] + (g < 2 ? f : g < 4 ? s : Num(1, 2)));
            Line(" ENTER " + s);
            Line(Hold());
            Line(" LEAVE " + s);
            break;
        }
        case 5: {   // TRANSFER BOTH waits for either facility
            const std::string a = Label(), b = Label(), done = Label();
            Line(" TRANSFER BOTH," + a + "," + b);
            Line(a + " SEIZE MACA");
            Line(Hold());
            Line(" RELEASE MACA");
            Line(" TRANSFER ," + done);
            Line(b + " SEIZE MACB");
            Line(Hold());
            Line(" RELEASE MACB");
            Line(done + " TERMINATE 1");
            return;
        }
        case 6: {   // a clerk with a user chain of waiters
            const std::string wait = Label(), serve = Label(), done = Label();
            const char* orders[] = {"FIFO", "LIFO", "1", "2"};
            const char* order = orders[Pick(0, 3)];
            Line(" ASSIGN 1," + Num(1, 4));
            Line(" GATE NU MACC," + wait);
            Line(serve + " SEIZE MACC");
            Line(Hold());
            Line(" RELEASE MACC");
            Line(" TEST G CH$WAITERS,0," + done);
            Line(" UNLINK WAITERS," + serve + "," + Num(1, 2));
            Line(done + " TERMINATE 1");
            Line(wait + " LINK WAITERS," + order);
            return;
        }
        case 10: {   // TEST on a savevalue that others raise and lower
            const char* tests[] = {" TEST GE X$LEVEL,", " TEST L X$LEVEL,", " TEST NE X$LEVEL,"};
            Line(tests[Pick(0, 2)] + Num(0, 4));
            Line(" SAVEVALUE LEVEL-,1");
            Line(" TERMINATE 1");
            Generate(Pick(0, 1) ? 0 : Pick(1, 3));
            Line(" SAVEVALUE LEVEL+," + Num(1, 3));
            Line(Hold());
            break;
        }
        case 11:   // a facility named by a savevalue that a timer changes
            Line(" SEIZE X$WHO");
            Line(" ASSIGN 2,X$WHO");
            Line(Hold());
            Line(" RELEASE *2");
            Line(" TERMINATE 1");
            Generate(0);
            Line(" SAVEVALUE WHO," + Num(1, 3));
            break;
        case 12:   // a storage named by a savevalue, then a gate on a switch that a timer flips
            Line(" ENTER X$WHO");
            Line(" ASSIGN 3,X$WHO");
            Line(" GATE " + std::string(Pick(0, 1) ? "LS " : "LR ") + Num(1, 2));
            Line(Hold());
            Line(" LEAVE *3");
            Line(" TERMINATE 1");
            Generate(0);
            Line(" LOGIC I " + Num(1, 2));
            Line(" SAVEVALUE WHO," + Num(1, 2));
            break;
        case 13: {   // TRANSFER BOTH to a facility named by a savevalue, or a full storage
            const std::string a = Label(), b = Label(), done = Label();
            Line(" TRANSFER BOTH," + a + "," + b);
            Line(a + " SEIZE X$WHO");
            Line(" ASSIGN 2,X$WHO");
            Line(Hold());
            Line(" RELEASE *2");
            Line(" TRANSFER ," + done);
            Line(b + " ENTER " + s);
            Line(Hold());
            Line(" LEAVE " + s);
            Line(done + " TERMINATE 1");
            return;
        }
        case 14: {   // a TEST and a GATE on the state of facilities, storages and queues
            const char* waits[] = {" TEST LE Q$LINE,", " TEST E SC$DOCA,", " GATE SF ", " GATE U ",
                                   " TEST G FC$MACA,", " TEST LE W2,"};
            const int w = Pick(0, 5);
            Line(waits[w] + (w == 2 ? s : w == 3 ? f : Num(0, 8)));
            QueueAt(f);
            break;
        }
        case 15: {   // TEST of the transaction's own parameter: against a number it waits for good
            Line(" ASSIGN 1," + Num(0, 4));
            const char* tests[] = {" TEST LE P1,R$", " TEST G P1,Q$LINE", " TEST NE P1,", " TEST GE X$LEVEL,P1"};
            const int t = Pick(0, 3);
            Line(std::string(tests[t]) + (t == 0 ? s : t == 2 ? Num(0, 4) : ""));
            if (t == 0) {
                Line(" ENTER " + s);
                Line(Hold());
                Line(" LEAVE " + s);
            }
            break;
        }
        case 7:   // a priority job that displaces the holder
            Line(" SEIZE " + f);
            Line(" ADVANCE " + Num(1, 5));
            Line(" RELEASE " + f);
            break;
        case 8:   // a statistical split into two queues at one facility
        {
            const std::string other = Label();
            Line(" TRANSFER ." + Num(100, 900) + ",," + other);
            Line(" SEIZE " + f);
            Line(Hold());
            Line(" RELEASE " + f);
            Line(" TERMINATE 1");
            Line(other + " ENTER " + s);
            Line(" SEIZE " + f);
            Line(Hold());
            Line(" RELEASE " + f);
            Line(" LEAVE " + s);
            break;
        }
        default:   // a storage held across a facility
            Line(" ENTER " + s);
            Line(" SEIZE " + f);
            Line(Hold());
            Line(" RELEASE " + f);
            Line(" LEAVE " + s);
            break;
        }
        Line(" TERMINATE 1");
    }

    std::mt19937 random_;
    std::string text_;
    int labels_ = 0;
};
