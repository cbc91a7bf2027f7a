; Stretches of code that translated routines charge in batches, each ended by a call of
; batch_mark, which the tests watch: register-only loops across sound samples, LCD catch-ups and
; the divider's frame-sequencer steps with every sound channel playing; reads and writes in the
; middle of such loops (LY, STAT, VRAM, OAM, cartridge RAM, the sound registers and wave memory,
; DIV, the sound unit switched off and on); interrupts that the LCD controller and the timer
; raise in the middle of a loop with IME on, an EI right before a pending one, an enable
; written while its request is pending and a request raised by a read's LCD catch-up; stack and
; read-modify-write instructions with the stack in work RAM, HRAM and cartridge RAM; OAM DMA
; from the HRAM routine; HALT; the LCD off for a while; and all of it again in double speed after
; a speed switch, and back.
.allow_gaps             ; test bodies leave room to spare
.bank 0
.body $0900, $0EFF

t_batches:
    di
    xor a
    ldh [$ff0f], a
    ldh [$ffff], a
    ld hl, $ff81        ; the interrupt handlers' counts
    ld b, 5
.clear:
    ld [hl+], a
    dec b
    jr nz, .clear
    call batch_round
    ld a, 1             ; double speed, the round again, and normal speed
    ldh [$ff4d], a
    stop
    call batch_mark
    call batch_round
    ld a, 1
    ldh [$ff4d], a
    stop
    call batch_mark
    ret

batch_round:
    call batch_sound_on
    call batch_mark
    call t_dma          ; an OAM DMA from the HRAM routine, as the game runs one every frame
    call batch_mark
    ld bc, $0300
    call batch_spin
    call batch_mark
    call batch_reads
    call batch_mark
    call batch_writes
    call batch_mark
    call batch_sound_on ; the writes switched it off and on: every channel again
    call batch_lcd_irq
    call batch_mark
    call t_dma
    call batch_mark
    call batch_timer_irq
    call batch_mark
    call batch_ei_pending
    call batch_mark
    call batch_irq_waits
    call batch_mark
    call batch_stack
    call batch_mark
    call batch_halt
    call batch_mark
    call batch_lcd_off
    call batch_mark
    ret

; Every channel on: channel 1 with a sweep that moves its frequency down at every second
; frame-sequencer step and a falling envelope, channel 2 rising, the wave channel on wave memory, the noise channel at
; its shortest period.
batch_sound_on:
    ld a, $80
    ldh [$ff26], a
    ld a, $77
    ldh [$ff24], a
    ld a, $ff
    ldh [$ff25], a
    ld a, $1f           ; sweep: every step, down by 1/128 (a short period that grows slowly)
    ldh [$ff10], a
    ld a, $80           ; duty 2
    ldh [$ff11], a
    ld a, $f3           ; volume 15, falling now and then
    ldh [$ff12], a
    ld a, $e0
    ldh [$ff13], a
    ld a, $c7           ; length on, trigger, frequency 0x7E0
    ldh [$ff14], a
    ld a, $40
    ldh [$ff16], a
    ld a, $0a           ; volume 0, rising
    ldh [$ff17], a
    ld a, $80
    ldh [$ff18], a
    ld a, $87
    ldh [$ff19], a
    xor a
    ldh [$ff1a], a      ; wave memory takes writes only while channel 3 is off
    ld hl, $ff30
    ld b, 16
    ld a, $1f
.wave:
    ld [hl+], a
    add a, $23
    dec b
    jr nz, .wave
    ld a, $80
    ldh [$ff1a], a
    ld a, $20           ; level: as it is
    ldh [$ff1c], a
    ld a, $30
    ldh [$ff1d], a
    ld a, $87
    ldh [$ff1e], a
    ld a, $f0
    ldh [$ff21], a
    xor a               ; the shortest noise period, 15 bits
    ldh [$ff22], a
    ld a, $80
    ldh [$ff23], a
    ret

; BC times round a loop of register-only instructions.
batch_spin:
    ld a, c
    add a, b
    rrca
    ld d, a
    dec bc
    ld a, b
    or c
    jr nz, batch_spin
    ret

; Reads among register-only work: LY, STAT, VRAM, cartridge RAM, NR52, wave memory while
; channel 3 plays, PCM12 and PCM34, IF; what they read is summed into 0xC100.
batch_reads:
    ld bc, $00c0
    ld e, 0
.loop:
    ldh a, [$ff44]
    add a, e
    ld e, a
    ldh a, [$ff41]
    xor e
    ld e, a
    ld a, [$9800]
    add a, e
    ld e, a
    ld a, [$a010]
    add a, e
    ld e, a
    ldh a, [$ff26]
    xor e
    ld e, a
    ldh a, [$ff34]
    add a, e
    ld e, a
    ldh a, [$ff76]
    xor e
    ld e, a
    ldh a, [$ff77]
    add a, e
    ld e, a
    ldh a, [$ff0f]
    xor e
    ld e, a
    ld a, c
    rlca
    rlca
    dec bc
    ld a, b
    or c
    jr nz, .loop
    ld a, e
    ld [$c100], a
    ret

; Writes among register-only work: cartridge RAM, VRAM, OAM, an envelope, the noise mode, SCX,
; the divider now and then (its reset steps the frame sequencer), the sound unit off and on.
batch_writes:
    ld bc, $00c0
    ld hl, $a100
.loop:
    ld a, c
    ld [hl+], a
    ld [$9810], a
    ld [$fe10], a
    and $0f
    or $f0
    ldh [$ff17], a
    ld a, c
    and $08
    ldh [$ff22], a      ; noise: 15 and 7 bits by turns
    ld a, c
    ldh [$ff43], a
    ld a, c
    and $1f
    jr nz, .no_div
    ldh [$ff04], a
.no_div:
    ld a, c
    and $3f
    jr nz, .no_power
    ldh [$ff26], a      ; off ...
    ld a, $80
    ldh [$ff26], a      ; ... and on again, every register cleared
    ld a, $ff
    ldh [$ff25], a
    ld a, $77
    ldh [$ff24], a
    ld a, $f0
    ldh [$ff21], a
    ld a, $80
    ldh [$ff23], a
.no_power:
    dec bc
    ld a, b
    or c
    jr nz, .loop
    xor a
    ldh [$ff43], a
    ret

; The LCD controller's requests (LY=LYC and VBlank) inside a register-only loop with IME on,
; for a frame and a half.
batch_lcd_irq:
    ld a, $03
    ldh [$ffff], a
    ld a, $40
    ldh [$ff45], a
    ldh [$ff41], a
    xor a
    ldh [$ff0f], a
    ei
    ld bc, $0a00
    call batch_spin
    di
    xor a
    ldh [$ff41], a
    ldh [$ffff], a
    ret

; The timer's requests inside a register-only loop (period 64, reloaded with 0xF0).
batch_timer_irq:
    ld a, $04
    ldh [$ffff], a
    ld a, $f0
    ldh [$ff06], a
    xor a
    ldh [$ff0f], a
    ld a, $06
    ldh [$ff07], a
    ei
    ld bc, $0200
    call batch_spin
    di
    xor a
    ldh [$ff07], a
    ldh [$ffff], a
    ret

; EI with a request already pending: one more instruction, then the service, in the middle of
; what would have been one batch.
batch_ei_pending:
    ld a, $01
    ldh [$ffff], a
    ldh [$ff0f], a
    ei
    ld a, b
    add a, c
    ld d, a
    ld bc, $0040
    call batch_spin
    di
    xor a
    ldh [$ffff], a
    ret

; Requests that must be taken at once: an enable written while its request is pending, and a
; VBlank request that the LCD catch-up of a VRAM read raises. Each loop polls the handler's
; count, so the moment the interrupt is taken shows in the cycle the loop ends at.
batch_irq_waits:
    xor a
    ldh [$ffff], a
    ld a, $04           ; a timer request, pending while the timer's interrupt is not enabled
    ldh [$ff0f], a
    ei
    ldh a, [$ff83]
    ld b, a
    ld a, $04
    ldh [$ffff], a      ; enabled: taken after the next instruction
.timer:
    ldh a, [$ff83]
    cp b
    jr z, .timer
    ld a, $01
    ldh [$ffff], a
    xor a
    ldh [$ff0f], a
    ldh a, [$ff81]
    ld b, a
.vblank:
    ld a, [$9800]       ; the catch-up of the read raises the VBlank request
    ldh a, [$ff81]
    cp b
    jr z, .vblank
    di
    xor a
    ldh [$ffff], a
    ret

; Stack and read-modify-write instructions among register-only ones, the stack in work RAM,
; then in HRAM, then in cartridge RAM (where the game keeps it): PUSH, POP, CALL and RET, INC and
; SET on [HL] in work RAM, HRAM and VRAM, and LD [nn],SP.
batch_stack:
    ld bc, $0100
    call .round
    ld [$c112], sp
    ld sp, $fff0
    ld bc, $0080
    call .round
    ld sp, $a600
    ld bc, $0100
    call .round
    ld hl, $c112        ; back to the stack in work RAM
    ld a, [hl+]
    ld h, [hl]
    ld l, a
    ld sp, hl
    ret
.round:
    push bc
    pop de
    call .leaf
    ld hl, $c120
    inc [hl]
    set 3, [hl]
    ld hl, $ff90
    inc [hl]
    ld hl, $9820
    inc [hl]
    dec bc
    ld a, b
    or c
    jr nz, .round
    ret
.leaf:
    ld a, d
    xor e
    ret

; HALT until the VBlank interrupt.
batch_halt:
    ld a, $01
    ldh [$ffff], a
    xor a
    ldh [$ff0f], a
    ei
    halt
    nop
    di
    xor a
    ldh [$ffff], a
    ret

; The LCD off for a while (switched off in VBlank, as a game does), then on again.
batch_lcd_off:
    ldh a, [$ff44]
    cp $90
    jr nz, batch_lcd_off
    ld a, $11
    ldh [$ff40], a
    ld bc, $0200
    call batch_spin
    ld a, $91
    ldh [$ff40], a
    ret

batch_mark:
    ret
