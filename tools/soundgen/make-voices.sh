#!/usr/bin/env bash
# Speaks the 34 canned phrases with espeak-ng's Mandarin pinyin voice into
# data/common/vrl/ (or the folder given): mono 16-bit WAV at 16 kHz, silence
# trimmed. File names are the seven-digit clip codes: 1, the speaker's sex
# (1 male, 0 female), the listener digit (1 for the speaker and listeners at
# even positions, 0 for odd positions, who hear the phrase a little lower),
# the list (1 or 2) and the index in three digits.
#
#   tools/soundgen/make-voices.sh [OUT_DIR]
#
# The plain Mandarin voice misreads these words, so each phrase is written
# out by hand as pinyin with tone numbers (5 = neutral tone).
set -euo pipefail
out=${1:-"$(dirname "$0")/../../data/common/vrl"}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

list1=(
  "yao4 ma2 de5"                   # 要嘛的
  "gui1 ju5"                       # 规矩
  "yue4 gui1 ju5 yue4 hao3"        # 越规矩越好
  "piao4 liang5 de5"               # 漂亮的
  "da4 piao4 liang5"               # 大漂亮
  "yan2 le5 ma5"                   # 严了吗
  "yan2 le5"                       # 严了
  "hai2 mei2 yan2 le5"             # 还没严了
  "lai2 ge4 qiao2"                 # 来个桥
  "gang4 qi2 mei2 da3 le5"         # 杠旗没打了
  "gao1 jia4 qiao2"                # 高架桥
  "you3 dian3 shou4"               # 有点瘦
  "tai4 shou4 le5"                 # 太瘦了
  "er4 dao4 song4 yi4 zhang1"      # 二道送一张
  "mei2 ling3 dao3 le5 ma5"        # 没领导了吗？
  "hai2 ji3 ke1"                   # 还几颗
)
list2=(
  "gei3 wo3 juan3 li3"             # 给我卷里
  "ni3 bie2 xiang4 mian4 le5"      # 你别相面了
  "ge1 menr5 kan4 hua4 la5"        # 哥们儿看画啦
  "da3 pai2 bu2 shi4 kan4 hua4"    # 打牌不是看画
  "hai2 hui4 chu1 ma5"             # 还会出吗？
  "jie4 shi4 ma2 lu4"              # 介是嘛路
  "shang4 yi4 zhang1"              # 上一张
  "yan2 yi4 zhang1"                # 严一张
  "yi4 ba3 er2 tong2 pai2"         # 一把儿童牌
  "man3 shou3 dian4 hua4 hao4 ma3" # 满手电话号码
  "bie2 jin4 le5"                  # 别进了
  "da3 ni3 ying4 feng1"            # 打你硬风
  "you3 gong4 gei3 ni3 ti1 jiao3"  # 有贡给你踢脚
  "chu1 ni3 de5 pu1 ke4"           # 出你的扑克
  "qi1 qi1 ba1 ba1 wen4 xia4 jia1" # ７７８８问下家
  "za2 dui4 men2 ye3 bu4 si3 ren2" # 砸对门也不死人
  "xia4 banr1"                     # 下班儿
  "jiang1 hu2 xian3 e4 wo3 xian1 che4" # 江湖险恶我先撤
)

speak() {  # speak LIST INDEX PINYIN
  local list=$1 index=$2 text=$3 sex variant pitch code
  for sex in 1 0; do
    variant=$([ "$sex" = 1 ] && echo m3 || echo f3)
    for listener in 1 0; do
      pitch=$([ "$listener" = 1 ] && echo 50 || echo 38)
      code=$(printf '1%d%d%d%03d' "$sex" "$listener" "$list" "$index")
      espeak-ng -v "cmn-latn-pinyin+$variant" -p "$pitch" -s 165 -w "$work/raw.wav" "$text"
      # Trim the silence at both ends, keep 30 ms of air around the words.
      sox -R -D -V1 "$work/raw.wav" -r 16000 -c 1 -b 16 "$out/$code.wav" \
        silence 1 0.01 0.3% reverse silence 1 0.01 0.3% reverse \
        pad 0.03 0.03 gain -n -3
    done
  done
}

for i in "${!list1[@]}"; do speak 1 "$i" "${list1[$i]}"; done
for i in "${!list2[@]}"; do speak 2 "$i" "${list2[$i]}"; done
