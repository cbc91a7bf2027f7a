; The in-level frame (game state 4, bank 0): one frame of play in a fixed order, and the short
; frame that only moves the dying player and the objects.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

; Game state 4. The routines of a frame talk through game variables only, so the order below is
; what each relies on. Returns with bank 1 selected (the sprite clean-up's trampoline).
.body $05D5, $0651
.entry func_05d5
    ld a, [sA266]               ; the buttons count for nothing while the countdown runs
    ld b, a
    ld a, [sA267]
    or b
    jr z, .input
    xor a
    ldh [hFF81], a
    ldh [hFF80], a
.input:
.assert $05E4
    call func_2c61                  ; the level's bookkeeping in bank 1
    ld a, [sA224]
    cp $FF
    jr z, .dying
    ldh a, [hFFC0]              ; where the player was before this frame
    ld [sA229], a
    ldh a, [hFFC1]
    ld [sA22A], a
    ldh a, [hFFC2]
    ld [sA227], a
    ldh a, [hFFC3]
    ld [sA228], a
    ld a, [sA20E]               ; no player update during a screen transition
    and a
    jr nz, .stream
    xor a                       ; XOR A (not LD A,0) lands the streaming call on 0x060F
    ld [sA25C], a
    call func_0f71
.stream:
.assert $060F
    call func_0879
    call func_0b2a
    call func_2062              ; scroll shadows
.assert $0618
    call func_2d0a                  ; the player's sprite
.assert $061B
    call func_2c82                  ; block effects
    ld a, [sA221]               ; no object contacts while travelling through a pipe
    cp $10
.assert $0623
    call c, func_2d7d
    ld a, [sA287]
    bit 1, a
.assert $062B
    call nz, func_3753
.assert $062E
    call func_2a58
    ldh a, [hFF8D]              ; the script's sprites start after the player's
    ld [sA264], a
.assert $0636
    call func_0652
.assert $0639
    call func_2cff                  ; sprite entries left over from the last frame
.assert $063C
    call func_273e                  ; pause
    ret
.dying:
.assert $0640
    call func_315c                  ; one step of the fall
    ldh a, [hFF8D]
    ld [sA264], a
.assert $0648
    call func_0652
.assert $064B
    call func_2cff
.assert $064E
    call func_273e
    ret
.assert $0652
.endbody
