// Runs dialogue procedures on an in-memory answers text and captures what they write.
#pragma once

#include "dialogue/console.h"
#include "dialogue/program.h"
#include "record/model_state.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

using namespace clearsky::detail;

class DialogueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ms = ModelState{};
        saved_in_ = con_in;
        saved_out_ = con_out;
        out_ = open_memstream(&out_buf_, &out_len_);
        con_out = out_;
        answers("");
    }
    void TearDown() override {
        if (out_ == nullptr) return;
        con_in = saved_in_;
        con_out = saved_out_;
        if (in_ != nullptr) std::fclose(in_);
        std::fclose(out_);
        std::free(out_buf_);
        in_ = out_ = nullptr;
        out_buf_ = nullptr;
        out_len_ = 0;
    }
    // A fresh record, empty answers and an empty transcript, for the next case of a table.
    void reset() {
        TearDown();
        SetUp();
    }
    // Sets the text that the following reads take their answers from.
    void answers(const std::string &text) {
        if (in_ != nullptr) std::fclose(in_);
        input_ = text + '\0'; // fmemopen needs a non-empty buffer
        in_ = fmemopen(&input_[0], text.size() == 0 ? 1 : text.size(), "r");
        if (text.empty()) std::fgetc(in_); // consume the placeholder byte: at end of input
        con_in = in_;
    }
    // Everything written since the start of the test.
    std::string transcript() {
        std::fflush(out_);
        return std::string(out_buf_, out_len_);
    }
    // The record the dialogue procedures of a test work on, at its start values in each case.
    ModelState ms;

    // What is left unread of the answers.
    std::string unread() {
        std::string rest;
        for (int c; (c = std::fgetc(in_)) != EOF;)
            rest += static_cast<char>(c);
        return rest;
    }

  private:
    FILE *saved_in_ = nullptr;
    FILE *saved_out_ = nullptr;
    FILE *in_ = nullptr;
    FILE *out_ = nullptr;
    char *out_buf_ = nullptr;
    std::size_t out_len_ = 0;
    std::string input_;
};
